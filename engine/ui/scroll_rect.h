#pragma once
// A scroll view: the player drags `content` inside `viewport` (the view's
// own rectangle when none is set) along the axes that are switched on.
//
// The normalised position along each axis is 0 with the content's start
// (left, bottom) at the viewport's start and 1 with its end at the
// viewport's end. Past the edges the content follows the pointer with
// resistance and springs back (Elastic, over about `elasticity` seconds),
// stops at the edge (Clamped), or goes anywhere (Unrestricted). After a
// drag the content keeps its speed and slows down by `decelerationRate` per
// second while `inertia` is on. Real time drives the movement. A drag moves
// the content by the pointer's way from the press, so the content stays
// under the finger; the wheel moves it `scrollSensitivity` canvas units per
// step, on along the content when turned down (or right).
//
// The drag notifications are virtual so that a derived view (a snapping
// page list) can add to them; an override calls the base version.
#include "engine/scene/component.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect.h"
#include "engine/ui/widget_event.h"

namespace engine {

class RectTransform;

class ScrollRect : public ComponentOf<ScrollRect>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 20;         // canvas units per wheel step
  Vector2 velocity{0, 0};               // canvas units per second
  WidgetEvent<Vector2> onValueChanged;  // the normalised position, when it moves

  Vector2 normalizedPosition() const {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
  }
  float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
  float verticalNormalizedPosition() const { return NormalizedPosition(1); }
  // Moves the content at once (and stops its movement along that axis).
  void SetNormalizedPosition(Vector2 position);
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
  void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
  void StopMovement() { velocity = {0, 0}; }
  bool dragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& event) override;
  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;
  void OnScroll(PointerEventData& event) override;

  void OnDisable() override;
  void LateUpdate() override;

 protected:
  float NormalizedPosition(int axis) const;
  void SetNormalizedPosition(float value, int axis);

 private:
  struct Bounds {
    Rect view;
    Rect content;  // widened to the view along an axis where it is smaller
  };
  RectTransform* ViewRect() const;
  bool ComputeBounds(Bounds& bounds) const;
  // How far the content must move to be back within the view after moving
  // by `delta` (0 along axes that are off or within bounds).
  Vector2 CalculateOffset(const Bounds& bounds, Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 position);

  bool dragging_ = false;
  bool scrolling_ = false;
  Vector2 pointerStartCursor_{0, 0};  // canvas units
  Vector2 contentStartPosition_{0, 0};
  Vector2 prevPosition_{0, 0};
  Rect prevView_, prevContent_;
};

// Spring-damper step towards `target` that eases in over about `smoothTime`
// seconds (updates `velocity`).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

}  // namespace engine
