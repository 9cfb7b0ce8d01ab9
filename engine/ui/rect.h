#pragma once
// Axis-aligned rectangle of the user interface, y up (origin bottom-left).
// Contains is inclusive at the minimum and exclusive at the maximum, so
// rectangles that share an edge never both contain a point.
#include <algorithm>

#include "engine/core/types.h"

namespace engine {

struct Rect {
  Vector2 min{0, 0};
  Vector2 max{0, 0};

  static Rect FromPositionSize(Vector2 position, Vector2 size) { return {position, position + size}; }
  Vector2 size() const { return max - min; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Vector2 center() const { return (min + max) * 0.5f; }
  bool Contains(Vector2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  Rect Intersect(const Rect& o) const {
    Rect r{glm::max(min, o.min), glm::min(max, o.max)};
    r.max = glm::max(r.max, r.min);
    return r;
  }
  Rect Scaled(float factor) const { return {min * factor, max * factor}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
