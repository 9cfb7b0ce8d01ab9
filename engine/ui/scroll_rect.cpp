/*
 * Scrolls a content rectangle inside a view by changing its anchored position. The drag and wheel
 * handlers place the content directly, while LateUpdate does what depends on time: springing back,
 * coasting, measuring the drag's speed and reporting changes. Both sides measure with
 * ComputeBounds and ask CalculateOffset how far the content is out of place. OnBeginDrag must come
 * before OnDrag, which works from the start positions stored there.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// How far content dragged `overStretching` past the edge actually goes:
// less and less as it goes further, never more than the view's size.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  const float sign = overStretching < 0 ? -1.0f : 1.0f;
  // The result approaches viewSize without reaching it in exact arithmetic. In a view of 200, a
  // pull of 100 gives (1 - 1 / 1.275) * 200, about 43.
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

bool Approximately(float a, float b) {
  // The tolerance grows with the larger value, from 1e-5 up to magnitude 1 to 0.01 at 1000, since
  // float precision falls as values grow.
  return std::fabs(a - b) <= 1e-5f * std::max({1.0f, std::fabs(a), std::fabs(b)});
}

}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  // The lower limit keeps omega finite when smoothTime is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  if (deltaTime <= 0) return current;
  const float omega = 2 / smoothTime;
  const float x = omega * deltaTime;
  // Approximates exp(-x), for example 0.368 at x = 1. It stays between 0 and 1 for any positive x,
  // so a long frame does not make the spring blow up.
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot the target.
  if ((target - current > 0) == (output > target)) {
    output = target;
    velocity = 0;
  }
  return output;
}

RectTransform* ScrollRect::ViewRect() const {
  if (RectTransform* view = viewport.get()) return view;
  return GetComponent<RectTransform>();
}

// Returns false, leaving `bounds` alone, when the view or content is missing. Callers rely on
// success to use both pointers without another check.
bool ScrollRect::ComputeBounds(Bounds& bounds) const {
  const RectTransform* view = ViewRect();
  const RectTransform* moved = content.get();
  if (!view || !moved) return false;
  bounds.view = view->CanvasRect();
  Rect c = moved->CanvasRect();
  // Content smaller than the view behaves as if it were as large, kept at
  // the side its pivot points to.
  for (int axis = 0; axis < 2; ++axis) {
    const float excess = bounds.view.size()[axis] - c.size()[axis];
    if (excess <= 0) continue;
    // With a view of 200, content from 0 to 100 and pivot 0, the excess is 100 and the centre
    // moves from 50 to 100. The widened content spans 0 to 200, so its left edge stays put.
    const float centre = c.center()[axis] - excess * (moved->pivot[axis] - 0.5f);
    const float half = bounds.view.size()[axis] * 0.5f;
    c.min[axis] = centre - half;
    c.max[axis] = centre + half;
  }
  bounds.content = c;
  return true;
}

// The content is at least as large as the view here, so a gap can open at one end of an axis but
// not both. With a view of 0 to 100 and content of 0 to 300, a delta of 20 opens a gap at the
// start and gives -20; a delta of -220 gives 20. Gaps up to 0.001 count as none, so rounding does
// not keep the spring running.
Vector2 ScrollRect::CalculateOffset(const Bounds& bounds, Vector2 delta) const {
  Vector2 offset{0, 0};
  if (movementType == MovementType::Unrestricted) return offset;
  const Vector2 min = bounds.content.min + delta;
  const Vector2 max = bounds.content.max + delta;
  if (horizontal) {
    const float minOffset = bounds.view.min.x - min.x;
    const float maxOffset = bounds.view.max.x - max.x;
    if (minOffset < -0.001f) offset.x = minOffset;
    else if (maxOffset > 0.001f) offset.x = maxOffset;
  }
  if (vertical) {
    const float minOffset = bounds.view.min.y - min.y;
    const float maxOffset = bounds.view.max.y - max.y;
    if (maxOffset > 0.001f) offset.y = maxOffset;
    else if (minOffset < -0.001f) offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* moved = content.get();
  if (!moved) return;
  // An axis that is off keeps its present position, so callers may compute both axes freely.
  if (!horizontal) position.x = moved->anchoredPosition.x;
  if (!vertical) position.y = moved->anchoredPosition.y;
  moved->anchoredPosition = position;
}

float ScrollRect::NormalizedPosition(int axis) const {
  Bounds b;
  if (!ComputeBounds(b)) return 0;
  const float contentSize = b.content.size()[axis];
  const float viewSize = b.view.size()[axis];
  // With nothing hidden the division below would be by about zero, so the answer is just one end
  // or the other.
  if (contentSize <= viewSize || Approximately(contentSize, viewSize))
    return b.view.min[axis] > b.content.min[axis] ? 1.0f : 0.0f;
  // A view from 0 to 100 over content from -50 to 250 gives 50 / 200 = 0.25. Content pulled past
  // an edge gives values outside 0 to 1.
  return (b.view.min[axis] - b.content.min[axis]) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
  SetNormalizedPosition(position.x, 0);
  SetNormalizedPosition(position.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  Bounds b;
  // A NaN would stick in the anchored position. Other values are not clamped, so they can place
  // the content past an edge.
  if (std::isnan(value) || !ComputeBounds(b)) return;
  RectTransform* moved = content.get();
  const float hidden = b.content.size()[axis] - b.view.size()[axis];
  const float contentMin = b.view.min[axis] - value * hidden;
  // Shifts the position by the distance between the wanted and present content edge, which works
  // whatever the anchors are. This writes the axis directly, even one switched off for dragging.
  const float target = moved->anchoredPosition[axis] + contentMin - b.content.min[axis];
  if (std::fabs(moved->anchoredPosition[axis] - target) > 0.01f) {
    moved->anchoredPosition[axis] = target;
    velocity[axis] = 0;
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = {0, 0}; }

void ScrollRect::OnBeginDrag(PointerEventData& event) {
  const RectTransform* moved = content.get();
  const RectTransform* view = ViewRect();
  if (!moved || !view) return;
  // Measured from the press, so the content stays under the finger rather
  // than losing the distance the drag threshold took.
  pointerStartCursor_ = event.pressPosition / view->ScaleFactor();
  // OnDrag adds the whole pointer movement to this position instead of adding up steps, so
  // clamping or resistance in one event does not build up in later ones.
  contentStartPosition_ = moved->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& event) {
  Bounds b;
  if (!dragging_ || !ComputeBounds(b)) return;
  const RectTransform* moved = content.get();
  const Vector2 cursor = event.position / ViewRect()->ScaleFactor();
  Vector2 position = contentStartPosition_ + (cursor - pointerStartCursor_);
  // The bounds were measured at the present position, so the delta is taken from there, not from
  // the start of the drag.
  const Vector2 offset = CalculateOffset(b, position - moved->anchoredPosition);
  position += offset;
  if (movementType == MovementType::Elastic) {
    // The offset has already brought the content back to the edge; this lets part of the pull out
    // again. Content 100 too far right in a view of 200 has offset -100 and ends about 43 past the
    // edge.
    if (offset.x != 0) position.x -= RubberDelta(offset.x, b.view.width());
    if (offset.y != 0) position.y -= RubberDelta(offset.y, b.view.height());
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& event) {
  Bounds b;
  if (!isActiveAndEnabled() || !ComputeBounds(b)) return;
  // The wheel turned down (or right) moves on along the content: the
  // content itself moves up (or left). A view that scrolls along one axis
  // takes whichever wheel axis moved more.
  const Vector2 wheel = event.scrollDelta;
  Vector2 delta{-wheel.x, -wheel.y};
  if (vertical && !horizontal) {
    // On a vertical view a wheel of (3, -1) gives delta.y = 3, so turning right moves on just as
    // turning down does.
    if (std::fabs(wheel.x) > std::fabs(wheel.y)) delta.y = wheel.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(wheel.y) > std::fabs(wheel.x)) delta.x = wheel.y;
    delta.y = 0;
  }
  scrolling_ = true;
  const Vector2 start = content->anchoredPosition;
  Vector2 position = start + delta * scrollSensitivity;
  // Elastic content may pass the edge here; LateUpdate brings it back.
  if (movementType == MovementType::Clamped) position += CalculateOffset(b, position - start);
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  scrolling_ = false;
  velocity = {0, 0};
}

void ScrollRect::LateUpdate() {
  Bounds b;
  if (!ComputeBounds(b)) return;
  RectTransform* moved = content.get();
  const float dt = Time::UnscaledDeltaTime();
  const Vector2 offset = CalculateOffset(b, {0, 0});
  // Content that rests within bounds is left alone, and during a drag the pointer alone decides
  // the position.
  if (dt > 0 && !dragging_ && (offset != Vector2(0, 0) || velocity != Vector2(0, 0))) {
    const Vector2 start = moved->anchoredPosition;
    Vector2 position = start;
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && offset[axis] != 0) {
        float speed = velocity[axis];
        // A wheel step since the last update makes the spring three times slower, so it fights the
        // wheel less.
        const float smoothTime = scrolling_ ? elasticity * 3 : elasticity;
        position[axis] = SmoothDamp(start[axis], start[axis] + offset[axis], speed, smoothTime, dt);
        if (std::fabs(speed) < 1) speed = 0;
        velocity[axis] = speed;
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, one
        // second leaves 13.5% of the speed in however many frames.
        velocity[axis] *= std::pow(decelerationRate, dt);
        // The decay alone would approach zero without end, so slow movement is cut off below one
        // unit per second.
        if (std::fabs(velocity[axis]) < 1) velocity[axis] = 0;
        position[axis] += velocity[axis] * dt;
      } else {
        velocity[axis] = 0;
      }
    }
    if (movementType == MovementType::Clamped) position += CalculateOffset(b, position - start);
    SetContentAnchoredPosition(position);
  }
  // Measures the speed that inertia carries on after release. It must run before prevPosition_ is
  // updated below. Each frame blends in a share of dt * 10: at 0.02 s, a move of 10 units is 500
  // per second and takes a velocity of 0 to 100.
  if (dragging_ && inertia && dt > 0) {
    const Vector2 newVelocity = (moved->anchoredPosition - prevPosition_) / dt;
    velocity = glm::mix(velocity, newVelocity, std::min(dt * 10, 1.0f));
  }
  // Measured again because the content may have moved above. A resized view or content is reported
  // as well as a scroll.
  ComputeBounds(b);
  if (b.view != prevView_ || b.content != prevContent_ || moved->anchoredPosition != prevPosition_) {
    // The new state is stored before the listeners run, so if one of them moves the content, the
    // next update sees and reports it.
    prevView_ = b.view;
    prevContent_ = b.content;
    prevPosition_ = moved->anchoredPosition;
    onValueChanged.Invoke(normalizedPosition());
  }
  scrolling_ = false;
}

}  // namespace engine

REFLECT_TYPE(engine::ScrollRect, engine::Component) {
  using engine::ScrollRect;
  type.Field("content", &ScrollRect::content);
  type.Field("viewport", &ScrollRect::viewport);
  type.Field("horizontal", &ScrollRect::horizontal);
  type.Field("vertical", &ScrollRect::vertical);
  type.Field("movementType", &ScrollRect::movementType);
  type.Field("elasticity", &ScrollRect::elasticity);
  type.Field("inertia", &ScrollRect::inertia);
  type.Field("decelerationRate", &ScrollRect::decelerationRate);
  type.Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
  // Registered with their setters, so writing one moves the content.
  type.Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                &ScrollRect::SetHorizontalNormalizedPosition);
  type.Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                &ScrollRect::SetVerticalNormalizedPosition);
  type.Operation("StopMovement", &ScrollRect::StopMovement);
}
