#pragma once
// TimedObject: an object that is there only while its timer's value lies in
// a window (a gift button that shows once its wait is over), optionally
// telling its animator and its reactions whether the timer has ended.
#include "engine/animation/animator.h"
#include "engine/reflect/reaction_list.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "framework/timing/timer_interfaces.h"

namespace Quillon::Timing {

class TimedObject : public engine::ComponentOf<TimedObject> {
 public:
  static constexpr const char* ANIMATOR_KEY = "Active";

  engine::Ref<engine::Object> timerObject;  // any object carrying an ITimer
  bool controlObjectActive = true;
  engine::Vector2 timeActiveRange{0, 600};
  bool loopCheckTimer = false;
  float loopCheckDelay = 1;
  bool animate = false;
  engine::ReactionList OnAvailbility;  // given whether the timer has ended
  ITimer* timer = nullptr;
  bool timerEnd = false;

  void Awake() override;
  void OnEnable() override;
  // Re-reads the timer: activity, the animator's "Active" flag, the reactions.
  void CheckTimer();
  // Points the component at another timer object (resolved at once).
  void SetTimerObject(engine::Object* object);

 private:
  engine::Routine Loop();
  engine::Ref<engine::Animator> animator_;
  // The timer is a component or an asset; a destroyed one must not be read.
  engine::Ref<engine::Object> resolvedFrom_;
};

}  // namespace Quillon::Timing
