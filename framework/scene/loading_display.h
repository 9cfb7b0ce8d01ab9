#pragma once
// The loading screen: a show-and-hide panel that follows the loading tasks
// of one task key ("Loading"). It shows as soon as a task is listed and
// hides `hideDelay` seconds of real time after the last one is withdrawn
// (so a scene change under time scale 0 still ends it). While tasks are
// listed, its bar shows their combined progress and its text the message of
// the first unfinished one.
//
// It is a loading task itself: Show() lists it (with its own TotalTasks and
// CompletedTasks), Hide() withdraws it, so code that needs the loading
// screen for work of its own shows it, updates the counts and hides it.
#include <string>

#include "engine/routine/routine.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "framework/core/loading_task.h"
#include "framework/ui/display_behaviour.h"

namespace Quillon::SceneUtility {

class LoadingDisplay : public engine::ComponentOf<LoadingDisplay, DisplayBehaviour>, public ITask {
 public:
  int32_t totalTasks = 0;
  int32_t completedTasks = 0;
  std::string key = std::string(TaskObserver::LOADING_GENERIC);
  float hideDelay = 0.5f;
  engine::Ref<engine::Text> displayText;
  engine::Ref<engine::Slider> displayBar;

  LoadingDisplay() = default;
  LoadingDisplay(const LoadingDisplay& other);

  void Show() override;
  void Hide() override;
  // Shows the panel while tasks of `key` are listed; else hides it after hideDelay.
  void CheckTasks();

  std::string TaskKey() const override { return std::string(TaskObserver::LOADING_GENERIC); }
  std::string TaskMessage() const override { return {}; }
  int TotalTasks() const override { return totalTasks; }
  int CompletedTasks() const override { return completedTasks; }
  void SetTotalTasks(int32_t total) { totalTasks = total; }
  void SetCompletedTasks(int32_t completed) { completedTasks = completed; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void CancelHide();
  engine::Routine HideLater(engine::Ref<LoadingDisplay> self, float seconds);

  engine::CallbackToken tasksToken_ = 0;
  engine::RoutineRef hideRoutine_;
  int listed_ = 0;  // how often Show() listed this display
  std::string message_;
};

}  // namespace Quillon::SceneUtility
