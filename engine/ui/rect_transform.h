#pragma once
// Placement of a user-interface element inside its parent's rectangle.
//
// The anchors are fractions of the parent rectangle (min = max: a point;
// apart: the element stretches with the parent). The pivot is the fraction
// of the element's own rectangle that sits at `anchoredPosition` from the
// anchor point, and `sizeDelta` is the size beyond the anchors' span:
//   anchorsMin/Max = parent.min + anchorMin/Max * parent.size
//   size           = (anchorsMax - anchorsMin) + sizeDelta
//   pivot point    = anchorsMin + (anchorsMax - anchorsMin) * pivot + anchoredPosition
//
// Units are canvas units: screen pixels divided by the root canvas's scale
// factor. The root canvas covers the whole screen; an element with no parent
// rectangle and no canvas is placed in the screen at scale 1. The scene
// object's Transform is not used by the user interface (no rotation or
// scale of elements).
#include "engine/scene/component.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas;

enum class RectAxis { Horizontal = 0, Vertical = 1 };

class RectTransform : public ComponentOf<RectTransform> {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  // Own rectangle relative to the pivot point (canvas units).
  Rect rect() const;
  // Rectangle in the root canvas (canvas units, origin bottom-left).
  Rect CanvasRect() const;
  // The same for a given parent rectangle (for walks that go top-down).
  Rect CanvasRectIn(const Rect& parent) const;
  // Placement in `parent` by the anchors alone (what CanvasRectIn answers
  // for any element but a root canvas, which covers the screen).
  Rect PlaceIn(const Rect& parent) const;
  // Rectangle and pivot point on the screen (pixels).
  Rect ScreenRect() const;
  Vector2 ScreenPosition() const;
  bool ContainsScreenPoint(Vector2 screenPoint) const { return ScreenRect().Contains(screenPoint); }
  // A screen point relative to the pivot, in canvas units.
  Vector2 ScreenToLocal(Vector2 screenPoint) const;

  // Edges relative to the anchors: offsetMin is the lower-left corner's
  // distance from the lower-left anchor, offsetMax the upper-right one's.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 offset);
  void SetOffsetMax(Vector2 offset);
  // Sets the size along one axis, keeping the anchors and the pivot point.
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  // Anchors, offsets and pivot that make the element fill its parent.
  void StretchToParent();

  // Pixels per canvas unit of the root canvas (1 without a canvas).
  float ScaleFactor() const;
  RectTransform* ParentRect() const;

 private:
  Rect ParentCanvasRect() const;
};

// The element's rectangle, or none when its object has no RectTransform.
RectTransform* RectOf(const SceneObject& object);

}  // namespace engine
