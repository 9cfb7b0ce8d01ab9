#pragma once
// What the event system tells widgets about the primary pointer, and the
// handler interfaces a component implements to hear it. The event system
// finds the topmost graphic under the pointer and hands each event to the
// nearest object, from the graphic's object upwards, that has an enabled
// component implementing the event's handler; every such component on that
// object hears it.
//
// Order for one press: enter, down, (initialise potential drag on the drag
// handler), then either
//   - up and click (released over the same handler), or
//   - begin drag once the pointer moved more than the drag threshold (the
//     pressed widget, when it is not the drag handler, gets up and no click),
//     drag every frame it moves, then up, drop and end drag on release.
#include "engine/core/object.h"
#include "engine/core/types.h"

namespace engine {

class SceneObject;

struct PointerEventData {
  Vector2 position{0, 0};       // screen pixels, origin bottom-left
  Vector2 delta{0, 0};          // movement since the last frame
  Vector2 pressPosition{0, 0};  // where the current press began
  Vector2 scrollDelta{0, 0};
  Ref<SceneObject> pointerEnter;     // object under the pointer (the hit graphic's)
  Ref<SceneObject> pointerPress;     // handler of the press, none after a drag began elsewhere
  Ref<SceneObject> rawPointerPress;  // object hit when the press began
  Ref<SceneObject> lastPress;
  Ref<SceneObject> pointerDrag;  // handler of the drag
  Ref<SceneObject> pointerCurrentRaycast;
  Ref<SceneObject> pointerPressRaycast;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;  // a drag handler may clear it when a drag may begin
  int clickCount = 0;
  double clickTime = 0;  // real time of the last click
  bool used = false;     // a handler took the event
  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
  void Use() { used = true; }
};

struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& event) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& event) = 0;
};
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& event) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& event) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& event) = 0;
};
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& event) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& event) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& event) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& event) = 0;
};
struct IDropHandler {
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& event) = 0;
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& event) = 0;
};
// Selection: the widget last pressed (an input field takes the keyboard).
struct ISelectHandler {
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
struct IDeselectHandler {
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

}  // namespace engine
