/*
 * Computes an element's rectangle from its ancestors at each call, with nothing cached. CanvasRect
 * recurses upwards through ParentCanvasRect until a parent rectangle is lacking and the screen
 * stands in, then PlaceIn applies the anchors level by level on the way down. A root canvas
 * ignores the rectangle from above and takes the screen. The screen methods convert with the root
 * canvas's scale factor.
 */
#include "engine/ui/rect_transform.h"

#include "engine/reflect/type_builder.h"
#include "engine/ui/canvas.h"
#include "engine/world/world.h"

namespace engine {

RectTransform* RectOf(const SceneObject& object) { return object.GetComponent<RectTransform>(); }

RectTransform* RectTransform::ParentRect() const {
  SceneObject* parent = gameObject().parent();
  return parent ? RectOf(*parent) : nullptr;
}

float RectTransform::ScaleFactor() const {
  const Canvas* root = RootCanvasOf(gameObject());
  return root ? root->EffectiveScaleFactor() : 1.0f;
}

Rect RectTransform::ParentCanvasRect() const {
  // Only the direct parent counts: if it has no RectTransform, the element is placed in the screen
  // even when rectangles exist further up.
  if (RectTransform* parent = ParentRect()) return parent->CanvasRect();
  return ScreenCanvasRect(ScaleFactor());
}

Rect RectTransform::CanvasRect() const { return CanvasRectIn(ParentCanvasRect()); }

Rect RectTransform::CanvasRectIn(const Rect& parent) const {
  if (const Canvas* canvas = GetComponent<Canvas>(); canvas && canvas->isRootCanvas())
    return ScreenCanvasRect(canvas->EffectiveScaleFactor());
  return PlaceIn(parent);
}

Rect RectTransform::PlaceIn(const Rect& parent) const {
  // On one axis, a parent from 0 to 200 with anchors 0.25 and 0.75 spans 50 to 150. With sizeDelta
  // 20, pivot 0.5 and position 10, the size is 120, the pivot point 110 and the result 50 to 170.
  const Vector2 anchorsMin = parent.min + anchorMin * parent.size();
  const Vector2 anchorsMax = parent.min + anchorMax * parent.size();
  const Vector2 size = (anchorsMax - anchorsMin) + sizeDelta;
  const Vector2 pivotPoint = anchorsMin + (anchorsMax - anchorsMin) * pivot + anchoredPosition;
  const Vector2 min = pivotPoint - size * pivot;
  return {min, min + size};
}

Rect RectTransform::rect() const {
  const Rect r = CanvasRect();
  // The pivot becomes the origin: a width of 100 with pivot 0.25 runs from -25 to 75.
  const Vector2 pivotPoint = r.min + r.size() * pivot;
  return {r.min - pivotPoint, r.max - pivotPoint};
}

Rect RectTransform::ScreenRect() const { return CanvasRect().Scaled(ScaleFactor()); }

Vector2 RectTransform::ScreenPosition() const {
  const Rect r = CanvasRect();
  return (r.min + r.size() * pivot) * ScaleFactor();
}

Vector2 RectTransform::ScreenToLocal(Vector2 screenPoint) const {
  const Rect r = CanvasRect();
  return screenPoint / ScaleFactor() - (r.min + r.size() * pivot);
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1, 1) - pivot); }

void RectTransform::SetOffsetMin(Vector2 offset) {
  // Moves the lower-left corner and keeps the upper-right one. With size 100, pivot 0.5 and
  // position 0, changing the offset from -50 to -70 gives size 120 and position -10, so offsetMax
  // stays 50.
  const Vector2 change = offset - offsetMin();
  sizeDelta -= change;
  anchoredPosition += change * (Vector2(1, 1) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 offset) {
  const Vector2 change = offset - offsetMax();
  sizeDelta += change;
  anchoredPosition += change * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  const int i = static_cast<int>(axis);
  const Rect parent = ParentCanvasRect();
  // Removes the part the anchors already span: a size of 150 stretched across a parent of 200
  // needs sizeDelta -50.
  sizeDelta[i] = size - parent.size()[i] * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::StretchToParent() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

}  // namespace engine

REFLECT_TYPE(engine::RectTransform, engine::Component) {
  using engine::RectTransform;
  type.Field("anchorMin", &RectTransform::anchorMin);
  type.Field("anchorMax", &RectTransform::anchorMax);
  type.Field("pivot", &RectTransform::pivot);
  type.Field("anchoredPosition", &RectTransform::anchoredPosition);
  type.Field("sizeDelta", &RectTransform::sizeDelta);
  type.Operation("StretchToParent", &RectTransform::StretchToParent);
}
