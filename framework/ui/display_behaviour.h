#pragma once
// DisplayBehaviour: the base of every panel that is shown and hidden
// (popups, the loading screen, rank-up and combo displays, the activator).
// Showing activates the object and, with showWithAnimation, drives its
// animator: the bool "Showing", or the triggers "Show" and "Hide" with
// showWithTriggers. A shown panel may hide itself after showDuration
// (autoHide); a hidden one may deactivate its object after deactivateDelay
// (autoDeactivate), the time its hide animation takes. Those timed steps run
// on the application manager, so they go on while the panel's object is
// inactive, and wait in real time with realtimeWaits (also while the game is
// paused). A new Show or Hide cancels both pending steps: the last call wins.
//
// A panel that only shows and hides uses DisplayBehaviour itself. Subclasses
// override Show and Hide and call the base versions:
//   class RankUpDisplay : public engine::ComponentOf<RankUpDisplay, Quillon::DisplayBehaviour>
#include <string>

#include "engine/animation/animator.h"
#include "engine/routine/routine.h"
#include "engine/ui/canvas_group.h"
#include "framework/core/behaviours.h"

namespace Quillon {

class DisplayBehaviour : public engine::ComponentOf<DisplayBehaviour, CacheBehaviour> {
 public:
  static constexpr const char* SHOWING_KEY = "Showing";
  static constexpr const char* SHOW_KEY = "Show";
  static constexpr const char* HIDE_KEY = "Hide";
  // The animator parameter ids, fixed when the program is built.
  static constexpr int SHOWING_ID = engine::Animator::StringToHash(SHOWING_KEY);
  static constexpr int SHOW_ID = engine::Animator::StringToHash(SHOW_KEY);
  static constexpr int HIDE_ID = engine::Animator::StringToHash(HIDE_KEY);

  bool showWithAnimation = true;
  bool expectTemporaryAnimator = true;
  bool showWithTriggers = false;
  bool realtimeWaits = false;
  bool hideOnAwake = true;
  bool autoHide = false;
  float showDuration = 2;
  bool autoDeactivate = false;
  float deactivateDelay = 0.5f;
  engine::RoutineRef autoHideRoutine;
  engine::RoutineRef autoDeactivateRoutine;
  engine::Ref<engine::CanvasGroup> canvasGroup;

  DisplayBehaviour() = default;
  DisplayBehaviour(const DisplayBehaviour& other);

  // Hides the object (unless hideOnAwake is off, or a Show or Hide came
  // first) and fetches the canvas group.
  void Start() override;
  void OnDestroy() override;
  virtual void Show();
  virtual void Hide();
  // Shows after `seconds` (real time with realtimeWaits), if the panel still exists.
  void ShowAfterSeconds(float seconds);
  // Deactivates the object at once, without animation, if it is active.
  void HideIfActive();
  void SetShowing(bool show);
  void SetNotShowing(bool notShowing);
  void SetBoolTrue(const std::string& key);
  void SetBoolFalse(const std::string& key);
  void ToggleBool(const std::string& key);
  // The animator on the same object (fetched on first use), or none.
  engine::Animator* Anim();

 protected:
  void ShowNow();
  void HideNow();

 private:
  engine::Routine ShowThenHide(engine::Ref<DisplayBehaviour> self);
  engine::Routine HideThenDeactivate(engine::Ref<DisplayBehaviour> self);
  engine::Routine ShowLater(engine::Ref<DisplayBehaviour> self, float seconds);
  void StopPending();
  engine::Animator* DrivenAnimator();
  engine::CanvasGroup* Group();
  bool called_ = false;  // a Show or Hide came before the first frame
  bool groupFetched_ = false;
};

}  // namespace Quillon
