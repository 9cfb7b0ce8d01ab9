/*
 * Computes a canvas's scale factor from the screen size and writes it into the Canvas on the same
 * object.
 */
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_builder.h"
#include "engine/ui/canvas.h"
#include "engine/world/world.h"

namespace engine {

// Blends the two logarithms, then goes back with exp2. For a reference of 800x600, a screen of
// 1600x600 and a match of 0.5, the logs are 1 and 0, the blend is 0.5 and the factor about 1.41.
float CanvasScaler::ScaleFor(Vector2 screen) const {
  // Sizes of zero or less have no usable logarithm, so they fall back to the constant factor, held
  // at 0.001 or more.
  if (uiScaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0 ||
      referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return std::max(scaleFactor, 1e-3f);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logWidth = std::log2(screen.x / referenceResolution.x);
  const float logHeight = std::log2(screen.y / referenceResolution.y);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void CanvasScaler::Apply() {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas) return;
  const Platform& platform = World::Current().platform();
  canvas->scaleFactor =
      ScaleFor({static_cast<float>(platform.screenWidth), static_cast<float>(platform.screenHeight)});
}

}  // namespace engine

REFLECT_TYPE(engine::CanvasScaler, engine::Component) {
  using engine::CanvasScaler;
  type.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
  type.Field("scaleFactor", &CanvasScaler::scaleFactor);
  type.Field("referenceResolution", &CanvasScaler::referenceResolution);
  type.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  type.Operation("Apply", &CanvasScaler::Apply);
}
