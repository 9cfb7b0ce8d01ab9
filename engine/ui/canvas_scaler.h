#pragma once
// Sets the scale factor of the canvas on its object from the screen size:
// a constant factor, or one that keeps a reference resolution's layout on
// any screen (matchWidthOrHeight 0 follows the width, 1 the height, between
// them a blend on a logarithmic scale, so that a screen twice as wide and
// half as high keeps the scale at 0.5). Applied when enabled and each frame.
#include "engine/core/types.h"
#include "engine/scene/component.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public ComponentOf<CanvasScaler> {
 public:
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;
  Vector2 referenceResolution{800, 600};
  float matchWidthOrHeight = 0;

  // The factor for a screen of that size.
  float ScaleFor(Vector2 screen) const;
  // Writes the factor for the current screen into the canvas.
  void Apply();

  void OnEnable() override { Apply(); }
  void Update() override { Apply(); }
};

}  // namespace engine
