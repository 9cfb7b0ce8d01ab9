/*
 * Ties a number in a range to the anchors of a fill and a handle, and turns pointer positions back
 * into that number. Set is where a value is clamped, stored, shown and reported; the range setters
 * and OnEnable pass through it again so that the value fits. Pointer input becomes a fraction of
 * the clickable area, reversed if the direction asks for it, before it becomes a value.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_builder.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// The result indexes vectors: 0 is x, 1 is y.
int Slider::Axis() const {
  return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
}

bool Slider::Reversed() const {
  return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
}

void Slider::SetDirection(Direction direction) {
  direction_ = direction;
  UpdateVisuals();
}

float Slider::Clamp(float value) const {
  // std::clamp needs its limits in order, so they are sorted first; a range from 10 down to 0
  // works too.
  value = std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
  return wholeNumbers_ ? std::round(value) : value;
}

void Slider::Set(float value, bool notify) {
  // A NaN passes through std::clamp and differs from every number, so it would be stored and
  // reported.
  if (std::isnan(value)) return;
  const float clamped = Clamp(value);
  // Compares after clamping, so dragging on past an end does not report the same value again.
  if (clamped == value_) return;
  value_ = clamped;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float value) {
  minValue_ = value;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
  maxValue_ = value;
  Set(value_, true);
  // Set returns early when the value still fits, yet its fraction has changed: 5 is 0.5 of 0 to 10
  // but 0.25 of 0 to 20.
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  Set(value_, true);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero.
  if (minValue_ == maxValue_) return 0;
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float fraction) {
  if (std::isnan(fraction)) return;
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  SetValue(minValue_ + (maxValue_ - minValue_) * fraction);
}

// At a fraction of 0.25 the fill spans 0 to 0.25 and the handle sits at 0.25; reversed, they are
// 0.75 to 1 and 0.75. Anchors on the other axis are left alone.
void Slider::UpdateVisuals() {
  const int axis = Axis();
  const float n = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    fill->anchorMin[axis] = Reversed() ? 1 - n : 0;
    fill->anchorMax[axis] = Reversed() ? 1 : n;
  }
  if (RectTransform* handle = handleRect.get()) {
    handle->anchorMin[axis] = handle->anchorMax[axis] = Reversed() ? 1 - n : n;
  }
}

// Anchors are fractions of the parent's rectangle, so the pointer must be measured in that same
// rectangle for the handle to land under it.
RectTransform* Slider::ClickRect() const {
  if (RectTransform* handle = handleRect.get(); handle && handle->ParentRect()) return handle->ParentRect();
  if (RectTransform* fill = fillRect.get(); fill && fill->ParentRect()) return fill->ParentRect();
  return rectTransform();
}

void Slider::UpdateDrag(Vector2 screenPoint) {
  RectTransform* area = ClickRect();
  if (!area) return;
  const Rect r = area->ScreenRect();
  const int axis = Axis();
  if (r.size()[axis] <= 0) return;
  // For an area starting at 100 and 200 long, a pointer at 210 with a grab offset of 10 gives 100
  // / 200 = 0.5.
  const float t = std::clamp((screenPoint[axis] - grabOffset_ - r.min[axis]) / r.size()[axis], 0.0f, 1.0f);
  SetNormalizedValue(Reversed() ? 1 - t : t);
}

void Slider::OnEnable() {
  // Fits the stored value to the range without notifying listeners. The visuals are updated
  // separately because Set skips them when the value is unchanged.
  Set(value_, false);
  UpdateVisuals();
}

void Slider::OnPointerDown(PointerEventData& event) {
  // The base records the press first, even when the slider then ignores it.
  Selectable::OnPointerDown(event);
  if (!IsActive() || !IsInteractable()) return;
  // Grabbing the handle keeps it under the finger; elsewhere it jumps there.
  grabOffset_ = 0;
  if (RectTransform* handle = handleRect.get(); handle && handle->ContainsScreenPoint(event.position))
    grabOffset_ = event.position[Axis()] - handle->ScreenRect().center()[Axis()];
  // With the handle's centre at 200 and a press at 206, the offset of 6 is taken off again, so the
  // press itself does not shift the handle.
  UpdateDrag(event.position);
}

void Slider::OnDrag(PointerEventData& event) {
  // Checked again on each drag event, since the slider may be switched off while held. The grab
  // offset from the press still applies.
  if (!IsActive() || !IsInteractable()) return;
  UpdateDrag(event.position);
}

}  // namespace engine

REFLECT_TYPE(engine::Slider, engine::Selectable) {
  using engine::Slider;
  type.Field("fillRect", &Slider::fillRect);
  type.Field("handleRect", &Slider::handleRect);
  type.Property("direction", &Slider::direction, &Slider::SetDirection);
  type.Property("minValue", &Slider::minValue, &Slider::SetMinValue);
  type.Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue);
  type.Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers);
  // Listed after the range and rounding, so properties applied in this order fit the value to its
  // final limits.
  type.Property("value", &Slider::value, &Slider::SetValueWithoutNotify);
  type.Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue);
  type.Operation("SetValue", &Slider::SetValue);
}
