#pragma once
// The triangles an interface element draws, in target pixels: images
// (simple, preserving aspect, 9-sliced, tiled, filled by a bar or a sweep),
// raw images and glyphs. Pure geometry: the canvas renderer turns the
// vertices into draws.
#include <vector>

#include "engine/core/types.h"
#include "engine/ui/rect.h"

namespace engine {

class Image;

struct UiVertex {
  Vector2 position;  // target pixels, origin bottom-left
  Vector2 uv;
  Vector4 color;  // linear
  Vector4 clip;   // min x, min y, max x, max y in target pixels
  float mode;     // 0: image texture, 1: glyph atlas
};

class UiGeometry {
 public:
  std::vector<UiVertex> vertices;  // three per triangle

  // A rectangle with texture rectangle `uv` (uv.min at position.min).
  void Quad(const Rect& position, const Rect& uv, const Vector4& color, const Vector4& clip, float mode = 0);
  void Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c);
};

// Adds the image's triangles for its rectangle on the target; `pixelScale`
// is target pixels per canvas unit (what 9-slice borders are measured in).
void AddImageGeometry(UiGeometry& out, const Image& image, const Rect& rect, float pixelScale,
                      const Vector4& color, const Vector4& clip);

}  // namespace engine
