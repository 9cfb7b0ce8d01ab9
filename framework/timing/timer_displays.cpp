/*
 * Reads a timer through ITimer every frame and passes its value on to widgets. Setting the timer
 * object resolves the interface pointer once and keeps a reference to the same object beside it.
 * Update tests that reference first, because the raw pointer alone cannot tell that its timer was
 * destroyed.
 */
#include "framework/timing/timer_displays.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/interface_ref.h"

namespace Quillon::Timing {

void TimerDisplay::SetTimer(engine::Object* object) {
  timer = object;
  Timer = ResolveInterface<ITimer>(object, "ITimer");
  resolvedFrom_ = object;
}

void TimerDisplay::Start() {
  SetTimer(timer.get());
  animator_ = GetComponent<engine::Animator>();
  // The key is hashed once, here, so both animationKey and setAnimatorValue need their values
  // before Start.
  if (setAnimatorValue) animationHash = engine::Animator::StringToHash(animationKey);
}

void TimerDisplay::Update() {
  // Must come before the pointer is used; once dropped, the display keeps its last text until
  // SetTimer is called again.
  if (!resolvedFrom_) Timer = nullptr;
  if (!Timer) return;
  const float value = Timer->TimeValue();
  span = Formatting::Duration::FromSeconds(value);
  SetDisplayText(span);
  if (setAnimatorValue)
    if (engine::Animator* animator = animator_.get()) animator->SetFloat(animationHash, value);
}

void TimerSliderDisplay::SetTimerObject(engine::Object* object) {
  timerObject = object;
  timer = ResolveInterface<ITimer>(object, "ITimer");
  resolvedFrom_ = object;
}

void TimerSliderDisplay::Awake() {
  SetTimerObject(timerObject.get());
  if (!image) image = GetComponent<engine::Image>();
  if (!slider) slider = GetComponent<engine::Slider>();
}

void TimerSliderDisplay::Update() {
  if (!resolvedFrom_) timer = nullptr;
  if (!timer) return;
  // With maxTime 10, a value of 4 gives 0.4 and 15 gives 1.5, as nothing is clamped here. A
  // maxTime of 0 gives 0 instead of a division by zero.
  const float fraction = maxTime != 0 ? timer->TimeValue() / maxTime : 0.0f;
  if (engine::Image* i = image.get()) i->SetFillAmount(fraction);
  if (engine::Slider* s = slider.get()) s->SetValue(fraction);
}

}  // namespace Quillon::Timing

using Quillon::Timing::TimerDisplay;
using Quillon::Timing::TimerSliderDisplay;

REFLECT_TYPE(TimerDisplay, Quillon::UI::UIDisplay) {
  type.Field("timer", &TimerDisplay::timer);
  type.Field("setAnimatorValue", &TimerDisplay::setAnimatorValue);
  type.Field("animationKey", &TimerDisplay::animationKey);
}

REFLECT_TYPE(TimerSliderDisplay, engine::Component) {
  type.Field("timerObject", &TimerSliderDisplay::timerObject);
  type.Field("maxTime", &TimerSliderDisplay::maxTime);
  type.Field("image", &TimerSliderDisplay::image);
  type.Field("slider", &TimerSliderDisplay::slider);
}
