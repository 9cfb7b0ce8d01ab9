#pragma once
// FillDisplay: a value within a range shown by a slider, a filled image, or
// both, on the same object.
//
//   auto& bar = object.AddComponent<Quillon::UI::FillDisplay>();  // next to a Slider and/or an Image
//   bar.SetMinValue(300);
//   bar.SetMaxValue(600);
//   bar.SetValue(450);   // slider at 450, image filled half-way between imageFillMin and imageFillMax
//
// With a slider the range and value are the slider's (read from it, written
// to it and to the fields); without one they are the fields. Writing the
// value sets the image's fill amount to
//   imageFillMin + clamp((value - MinValue) / (MaxValue - MinValue), 0, 1) * (imageFillMax - imageFillMin);
// an empty range counts as full once the value reaches it, else as empty.
#include "engine/scene/component.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"

namespace Quillon::UI {

class FillDisplay : public engine::ComponentOf<FillDisplay> {
 public:
  float imageFillMin = 0;
  float imageFillMax = 1;
  // Fetched from the same object at creation when not set; either may be absent.
  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::Image> image;
  float value = 0;
  float minValue = 0;
  float maxValue = 1;

  void Awake() override;

  float MinValue() const;
  float MaxValue() const;
  float Value() const;
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetValue(float v);
  // The fill fraction of the range for `v` (0 to 1).
  float Fraction(float v) const;

 private:
  void Fetch();
  bool fetched_ = false;
};

}  // namespace Quillon::UI
