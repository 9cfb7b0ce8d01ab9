#pragma once
// Displays of a timer's value: as text through a duration format
// (TimerDisplay, "mm\:ss" unless authored otherwise), and as the fill of an
// image and/or the value of a slider (TimerSliderDisplay).
#include "engine/animation/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "framework/timing/timer_interfaces.h"
#include "framework/ui/ui_display.h"

namespace Quillon::Timing {

class TimerDisplay : public engine::ComponentOf<TimerDisplay, UI::UIDisplay> {
 public:
  engine::Ref<engine::Object> timer;  // any object carrying an ITimer
  ITimer* Timer = nullptr;
  bool setAnimatorValue = false;
  std::string animationKey = "Time";
  Formatting::Duration span;
  int animationHash = 0;

  TimerDisplay() { format = "mm\\:ss"; }

  void Start() override;
  void Update() override;
  void SetTimer(engine::Object* object);

 private:
  engine::Ref<engine::Object> resolvedFrom_;
  engine::Ref<engine::Animator> animator_;
};

class TimerSliderDisplay : public engine::ComponentOf<TimerSliderDisplay> {
 public:
  engine::Ref<engine::Object> timerObject;
  float maxTime = 10;
  // Fetched from the same object at creation when not set; either may be absent.
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Slider> slider;
  ITimer* timer = nullptr;

  void Awake() override;
  void Update() override;
  void SetTimerObject(engine::Object* object);

 private:
  engine::Ref<engine::Object> resolvedFrom_;
};

}  // namespace Quillon::Timing
