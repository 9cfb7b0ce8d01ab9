/*
 * Turns each frame's pointer state into events for interface objects and keeps the current
 * selection. Update finds the graphic under the pointer, then handles press, drag, release and
 * scroll in that order, and settles hovering last. These steps share data_, which carries the
 * press, drag and click state from frame to frame and is handed to the pointer handlers. Of
 * several enabled systems in a world only the first does this work. Disabling a system ends its
 * press, drag, hover and selection with the matching events.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/event_dispatch.h"
#include "engine/ui/graphic.h"
#include "engine/world/world.h"

namespace engine {
namespace {

// The enabled event systems of a world, in enabling order (a world service).
struct EnabledEventSystems {
  std::vector<Ref<EventSystem>> list;
};

std::vector<Ref<EventSystem>>& Enabled() { return World::Current().Service<EnabledEventSystems>().list; }

// The nearest object that is an ancestor of both, where an object counts as its own ancestor; null
// if either is null or they share none.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
  for (SceneObject* x = a; x; x = x->parent())
    for (SceneObject* y = b; y; y = y->parent())
      if (x == y) return x;
  return nullptr;
}

}  // namespace

// Drops systems that have been destroyed, then answers the one enabled longest. The next in line
// takes over when that one is disabled.
EventSystem* EventSystem::current() {
  auto& systems = Enabled();
  std::erase_if(systems, [](const Ref<EventSystem>& s) { return !s; });
  return systems.empty() ? nullptr : systems.front().get();
}

void EventSystem::OnEnable() {
  // Forgets the old position, so the first frame after enabling reports no movement instead of a
  // jump.
  hasLastPosition_ = false;
  Enabled().push_back(Ref<EventSystem>(this));
}

void EventSystem::OnDisable() {
  ReleaseWithoutClick();
  HandleEnterExit(nullptr);
  SetSelectedGameObject(nullptr);
  // If a handler disables this system during Update, the last step there reads this field and must
  // find nothing to hover.
  data_.pointerCurrentRaycast = nullptr;
  std::erase_if(Enabled(), [this](const Ref<EventSystem>& s) { return !s || s.get() == this; });
}

// The new selection is stored before either handler runs, so OnDeselect already sees it. A handler
// that tries to change the selection meanwhile is refused with a warning, which prevents endless
// recursion.
void EventSystem::SetSelectedGameObject(SceneObject* selected) {
  if (selecting_) {
    Log::Warning("Attempting to select " + (selected ? selected->GetName() : std::string("nothing")) +
                 " while already selecting an object.");
    return;
  }
  if (selected_.get() == selected) return;
  selecting_ = true;
  const Ref<SceneObject> previous = selected_;
  selected_ = selected;
  ui::Execute<IDeselectHandler>(previous, [](IDeselectHandler& h) { h.OnDeselect(); });
  ui::Execute<ISelectHandler>(selected_, [](ISelectHandler& h) { h.OnSelect(); });
  selecting_ = false;
}

void EventSystem::Update() {
  if (current() != this) return;
  const PointerState& pointer = World::Current().input().pointer();
  data_.delta = hasLastPosition_ ? pointer.position - lastPosition_ : Vector2(0, 0);
  data_.position = pointer.position;
  data_.scrollDelta = pointer.scrollDelta;
  lastPosition_ = pointer.position;
  hasLastPosition_ = true;

  // A finger that is not touching points at nothing.
  const bool idleTouch = pointer.IsTouch() && !pointer.held && !pointer.pressed && !pointer.released;
  Graphic* graphic = idleTouch ? nullptr : raycaster_.Raycast(pointer.position);
  SceneObject* hit = graphic ? &graphic->gameObject() : nullptr;
  data_.pointerCurrentRaycast = hit;

  // A finger hovers over nothing before it lands, so the enter events are sent here, ahead of the
  // press.
  if (pointer.pressed) {
    HandleEnterExit(hit);
    ProcessPress(hit);
  }
  if (pointer.held) ProcessDrag();
  if (pointer.released) ProcessRelease(hit);
  ProcessScroll(hit);
  // A mouse goes on hovering after release, but a lifted finger leaves what it touched.
  const bool hovering = !pointer.IsTouch() || pointer.held;
  // Objects may have gone during the handlers: look again.
  HandleEnterExit(hovering && data_.pointerCurrentRaycast ? data_.pointerCurrentRaycast.get() : nullptr);
}

void EventSystem::ProcessPress(SceneObject* hit) {
  data_.eligibleForClick = true;
  data_.delta = {0, 0};
  data_.dragging = false;
  // Set anew for each press; a handler of OnInitializePotentialDrag may turn it off to start
  // dragging at the first movement.
  data_.useDragThreshold = true;
  data_.pressPosition = data_.position;
  data_.pointerPressRaycast = hit;

  // Pressing outside the selected widget deselects it.
  if (ui::FindHandler<ISelectHandler>(hit) != selected_.get()) SetSelectedGameObject(nullptr);

  SceneObject* pressed = ui::ExecuteHierarchy<IPointerDownHandler>(
      hit, [this](IPointerDownHandler& h) { h.OnPointerDown(data_); });
  // With no handler for the press itself, the nearest click handler is still remembered, so that
  // the release can click it.
  if (!pressed) pressed = ui::FindHandler<IPointerClickHandler>(hit);

  const double now = Time::UnscaledTime();
  // Each press is compared with the one before it. With doubleClickTime at 0.3, presses on one
  // object at 1.0, 1.2 and 1.4 seconds count 1, 2 and 3, and one at 2.0 starts again at 1.
  if (pressed && data_.lastPress.get() == pressed && now - data_.clickTime < doubleClickTime)
    ++data_.clickCount;
  else data_.clickCount = 1;
  data_.clickTime = now;

  data_.pointerPress = pressed;
  data_.lastPress = pressed;
  data_.rawPointerPress = hit;
  // Only a candidate for now: dragging starts in ProcessDrag, once the pointer has moved far
  // enough.
  data_.pointerDrag = ui::FindHandler<IDragHandler>(hit);
  ui::Execute<IInitializePotentialDragHandler>(
      data_.pointerDrag, [this](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data_); });
}

void EventSystem::ProcessDrag() {
  if (!data_.pointerDrag || !data_.IsPointerMoving()) return;
  if (!data_.dragging) {
    const float threshold = float(pixelDragThreshold);
    const Vector2 moved = data_.position - data_.pressPosition;
    // Distance is measured from the press, not from the last frame, and compared squared to avoid
    // a root. With a threshold of 10, a move of (6, 8) gives 100 against 100 and starts the drag.
    if (data_.useDragThreshold && glm::dot(moved, moved) < threshold * threshold) return;
    ui::Execute<IBeginDragHandler>(data_.pointerDrag, [this](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
    data_.dragging = true;
  }
  // The drag takes over: a pressed widget that is not the drag handler
  // lets go and will not be clicked.
  if (data_.pointerPress != data_.pointerDrag) {
    ui::Execute<IPointerUpHandler>(data_.pointerPress,
                                   [this](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    data_.eligibleForClick = false;
    data_.pointerPress = nullptr;
    data_.rawPointerPress = nullptr;
  }
  ui::Execute<IDragHandler>(data_.pointerDrag, [this](IDragHandler& h) { h.OnDrag(data_); });
}

// Sends the pointer up, then either a click or a drop, then the end of the drag. A click needs the
// release to land on the pressed object or on something below it with no nearer click handler.
void EventSystem::ProcessRelease(SceneObject* hit) {
  ui::Execute<IPointerUpHandler>(data_.pointerPress, [this](IPointerUpHandler& h) { h.OnPointerUp(data_); });
  SceneObject* clickHandler = ui::FindHandler<IPointerClickHandler>(hit);
  if (data_.pointerPress && data_.pointerPress.get() == clickHandler && data_.eligibleForClick) {
    ui::Execute<IPointerClickHandler>(data_.pointerPress,
                                      [this](IPointerClickHandler& h) { h.OnPointerClick(data_); });
  } else if (data_.pointerDrag && data_.dragging) {
    ui::ExecuteHierarchy<IDropHandler>(hit, [this](IDropHandler& h) { h.OnDrop(data_); });
  }
  data_.eligibleForClick = false;
  data_.pointerPress = nullptr;
  data_.rawPointerPress = nullptr;
  // The drag state is kept until here so that drop handlers can still read what is being dragged.
  if (data_.pointerDrag && data_.dragging)
    ui::Execute<IEndDragHandler>(data_.pointerDrag, [this](IEndDragHandler& h) { h.OnEndDrag(data_); });
  data_.dragging = false;
  data_.pointerDrag = nullptr;
}

void EventSystem::ProcessScroll(SceneObject* hit) {
  if (data_.scrollDelta.x == 0 && data_.scrollDelta.y == 0) return;
  ui::ExecuteHierarchy<IScrollHandler>(hit, [this](IScrollHandler& h) { h.OnScroll(data_); });
}

// Sends exits from the old object upwards, then enters from the new one upwards, both stopping
// short of their common ancestor. Moving between two buttons of one panel exits the first and
// enters the second, and the panel gets neither event.
void EventSystem::HandleEnterExit(SceneObject* newEnter) {
  SceneObject* old = data_.pointerEnter.get();
  if (old == newEnter) return;
  SceneObject* root = CommonRoot(old, newEnter);
  // The chains are collected first (handlers may re-parent or destroy), into
  // a buffer kept between frames; a nested call (a handler that disables
  // this system) uses its own.
  std::vector<Ref<SceneObject>> nested;
  std::vector<Ref<SceneObject>>& chain = walkingChain_ ? nested : chain_;
  const bool outer = !walkingChain_;
  walkingChain_ = true;
  data_.pointerEnter = newEnter;
  chain.clear();
  for (SceneObject* o = old; o && o != root; o = o->parent()) chain.emplace_back(o);
  for (auto& o : chain)
    ui::Execute<IPointerExitHandler>(o, [this](IPointerExitHandler& h) { h.OnPointerExit(data_); });
  chain.clear();
  for (SceneObject* o = newEnter; o && o != root; o = o->parent()) chain.emplace_back(o);
  for (auto& o : chain)
    ui::Execute<IPointerEnterHandler>(o, [this](IPointerEnterHandler& h) { h.OnPointerEnter(data_); });
  chain.clear();
  if (outer) walkingChain_ = false;
}

// Ends a press and a running drag for OnDisable, with no click and no drop.
void EventSystem::ReleaseWithoutClick() {
  ui::Execute<IPointerUpHandler>(data_.pointerPress, [this](IPointerUpHandler& h) { h.OnPointerUp(data_); });
  if (data_.pointerDrag && data_.dragging)
    ui::Execute<IEndDragHandler>(data_.pointerDrag, [this](IEndDragHandler& h) { h.OnEndDrag(data_); });
  data_.eligibleForClick = false;
  data_.dragging = false;
  data_.pointerPress = nullptr;
  data_.rawPointerPress = nullptr;
  data_.pointerDrag = nullptr;
}

}  // namespace engine

REFLECT_TYPE(engine::EventSystem, engine::Component) {
  type.Field("pixelDragThreshold", &engine::EventSystem::pixelDragThreshold);
  type.Field("doubleClickTime", &engine::EventSystem::doubleClickTime);
}
