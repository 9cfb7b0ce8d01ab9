/*
 * Keeps an image's fill fraction within range, whether it is set by a caller or through
 * reflection.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_builder.h"

namespace engine {

Image::~Image() = default;
RawImage::~RawImage() = default;

void Image::SetFillAmount(float amount) {
  // NaN fails both comparisons in std::clamp and would pass through, so it becomes 0 first; 1.5 is
  // stored as 1.
  fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace engine

REFLECT_TYPE(engine::Image, engine::Graphic) {
  using engine::Image;
  type.Field("type", &Image::type);
  type.Field("fillMethod", &Image::fillMethod);
  type.Field("fillOrigin", &Image::fillOrigin);
  type.Field("fillClockwise", &Image::fillClockwise);
  type.Field("preserveAspect", &Image::preserveAspect);
  type.Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
}

REFLECT_TYPE(engine::RawImage, engine::Graphic) {}
