/*
 * Polls a timer and reports whether it has run out through the object's active state, an animator
 * flag and an event. Awake resolves the timer and the animator; OnEnable then checks once and can
 * start a loop that repeats the same check.
 */
#include "framework/timing/timed_object.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/interface_ref.h"

namespace Quillon::Timing {

void TimedObject::Awake() {
  SetTimerObject(timerObject.get());
  animator_ = GetComponent<engine::Animator>();
}

// Reference, interface pointer and guard change together; assigning timerObject alone would leave
// the old timer in use.
void TimedObject::SetTimerObject(engine::Object* object) {
  timerObject = object;
  timer = ResolveInterface<ITimer>(object, "ITimer");
  resolvedFrom_ = object;
}

void TimedObject::OnEnable() {
  CheckTimer();
  // The check just made may have deactivated this object, in which case no loop is started.
  if (gameObject().activeInHierarchy() && loopCheckTimer) {
    // Keeps a second enable from leaving two loops running.
    StopAllRoutines();
    StartRoutine(Loop());
  }
}

engine::Routine TimedObject::Loop() {
  for (;;) {
    co_await engine::WaitForSeconds{loopCheckDelay};
    CheckTimer();
  }
}

void TimedObject::CheckTimer() {
  if (!resolvedFrom_) timer = nullptr;
  if (!timer) return;
  const float value = timer->TimeValue();
  timerEnd = value == 0;
  // Both bounds are inclusive: with a range of 0 to 10 the object is active at exactly 10 and
  // inactive at 10.5.
  if (controlObjectActive) gameObject().SetActive(timeActiveRange.x <= value && value <= timeActiveRange.y);
  if (animate)
    if (engine::Animator* animator = animator_.get()) animator->SetBool(ANIMATOR_KEY, timerEnd);
  OnAvailbility.Invoke(engine::Value(timerEnd));
}

}  // namespace Quillon::Timing

using Quillon::Timing::TimedObject;
REFLECT_TYPE(TimedObject, engine::Component) {
  type.Field("timerObject", &TimedObject::timerObject);
  type.Field("controlObjectActive", &TimedObject::controlObjectActive);
  type.Field("timeActiveRange", &TimedObject::timeActiveRange);
  type.Field("loopCheckTimer", &TimedObject::loopCheckTimer);
  type.Field("loopCheckDelay", &TimedObject::loopCheckDelay);
  type.Field("animate", &TimedObject::animate);
  type.Field("OnAvailbility", &TimedObject::OnAvailbility);
  type.ReadOnly("timerEnd", [](const TimedObject& t) { return t.timerEnd; });
  type.Operation<&TimedObject::CheckTimer>("CheckTimer");
}
