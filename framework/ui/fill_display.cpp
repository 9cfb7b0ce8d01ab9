/*
 * Shows one number within a range on an optional slider and an optional filled image. A write goes
 * to the slider first and then to the fields, and writing the value also recomputes the image's
 * fill from the range. Range writes leave the image alone, so the range has to be set before the
 * value.
 */
#include "framework/ui/fill_display.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_builder.h"

namespace Quillon::UI {

void FillDisplay::Awake() { Fetch(); }

void FillDisplay::Fetch() {
  if (fetched_) return;
  // Set even when nothing is found, so the lookup runs once; references that are already set are
  // kept.
  fetched_ = true;
  if (!slider) slider = GetComponent<engine::Slider>();
  if (!image) image = GetComponent<engine::Image>();
}

float FillDisplay::MinValue() const { return slider ? slider->minValue() : minValue; }
float FillDisplay::MaxValue() const { return slider ? slider->maxValue() : maxValue; }
float FillDisplay::Value() const { return slider ? slider->value() : value; }

void FillDisplay::SetMinValue(float v) {
  Fetch();
  if (slider) slider->SetMinValue(v);
  minValue = v;
}

void FillDisplay::SetMaxValue(float v) {
  Fetch();
  if (slider) slider->SetMaxValue(v);
  maxValue = v;
}

float FillDisplay::Fraction(float v) const {
  const float low = MinValue();
  const float high = MaxValue();
  // The negated test also catches a NaN range, besides empty and reversed ones. With both ends at
  // 5, a value of 5 gives 1 and 4 gives 0.
  if (!(high - low > 0)) return v >= high ? 1.0f : 0.0f;
  const float fraction = (v - low) / (high - low);
  return std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
}

void FillDisplay::SetValue(float v) {
  Fetch();
  if (slider) slider->SetValue(v);
  value = v;
  // With fill limits 0.25 and 0.75 and a range of 0 to 10, a value of 15 clamps to fraction 1 and
  // fills 0.75.
  if (image) image->SetFillAmount(imageFillMin + Fraction(v) * (imageFillMax - imageFillMin));
}

}  // namespace Quillon::UI

using Quillon::UI::FillDisplay;
REFLECT_TYPE(FillDisplay, engine::Component) {
  type.Field("imageFillMin", &FillDisplay::imageFillMin);
  type.Field("imageFillMax", &FillDisplay::imageFillMax);
  type.Field("slider", &FillDisplay::slider);
  type.Field("image", &FillDisplay::image);
  type.Property("MinValue", &FillDisplay::MinValue, &FillDisplay::SetMinValue);
  type.Property("MaxValue", &FillDisplay::MaxValue, &FillDisplay::SetMaxValue);
  type.Property("Value", &FillDisplay::Value, &FillDisplay::SetValue);
  type.Field("value", &FillDisplay::value);
  type.Field("minValue", &FillDisplay::minValue);
  type.Field("maxValue", &FillDisplay::maxValue);
  type.Operation<&FillDisplay::SetValue>("SetValue");
}
