/*
 * Moves a paged list to a chosen page and passes the change on. The selecting methods and the end
 * of a drag go through ChangeIndex, which sets snapTarget and CurrentIndex and then calls the
 * listeners, while Update eases the scroll position towards snapTarget as long as snapping is on.
 * ScrollSnapContext listens for the index and hands that page's key to a context manager.
 * ScrollDirector forwards a drag's events to one of two lists, chosen once as the drag begins.
 */
#include "framework/ui/scroll_snap.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/identification.h"
#include "framework/core/interface_of.h"

namespace Quillon::UI {
namespace {

// Skips inactive children without counting them, so an index means the same page as in ScrollSnap.
// With children A (inactive), B and C, index 1 gives C.
engine::SceneObject* ActiveChild(const engine::RectTransform* content, int32_t index) {
  if (!content || index < 0) return nullptr;
  const engine::SceneObject& holder = content->gameObject();
  int32_t seen = 0;
  for (size_t i = 0; i < holder.childCount(); ++i) {
    engine::SceneObject& child = holder.GetChild(i);
    if (!child.activeSelf()) continue;
    if (seen++ == index) return &child;
  }
  return nullptr;
}

}  // namespace

// --- ScrollSnap ---------------------------------------------------------------

int32_t ScrollSnap::ElementCount() const {
  const engine::RectTransform* holder = content.get();
  if (!holder) return 0;
  int32_t count = 0;
  const engine::SceneObject& object = holder->gameObject();
  for (size_t i = 0; i < object.childCount(); ++i)
    if (object.GetChild(i).activeSelf()) ++count;
  return count;
}

float ScrollSnap::PagePosition(int32_t index) const {
  const int32_t n = ElementCount();
  if (n < 2) return 0;  // one page rests at the start: there is no length to divide
  return static_cast<float>(index) / static_cast<float>(n - 1);
}

// snapTarget is worked out before the early return, so choosing the current page again refreshes
// the target after the page count has changed: page 1 moves from 0.5 to 0.25 when 3 pages become
// 5. CurrentIndex is written before the listeners run, so they can read the new page from it.
void ScrollSnap::ChangeIndex(int32_t index) {
  snapTarget = PagePosition(index);
  if (index == CurrentIndex) return;
  CurrentIndex = index;
  onIndexChanged.Invoke(index);
  if (!onIndexChangedReactions.empty()) onIndexChangedReactions.Invoke(engine::Value(index));
}

void ScrollSnap::Select(int32_t index) {
  // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs bounds in
  // order.
  if (!horizontal) index = std::clamp(index, 0, std::max(ElementCount() - 1, 0));
  ChangeIndex(index);
}

void ScrollSnap::Jump(int32_t index) {
  Select(index);
  // ChangeIndex has set snapTarget even if the index stayed the same, so the position can be taken
  // from it.
  SetNormalizedPosition(snapTarget, Axis());
}

void ScrollSnap::ResetIndex() { Jump(horizontal ? 0 : std::max(ElementCount() - 1, 0)); }

void ScrollSnap::TryIncrementIndex() {
  if (CurrentIndex < ElementCount() - 1) ChangeIndex(CurrentIndex + 1);
}

void ScrollSnap::TryDecrementIndex() {
  if (CurrentIndex > 0) ChangeIndex(CurrentIndex - 1);
}

void ScrollSnap::OnBeginDrag(engine::PointerEventData& event) {
  ScrollRect::OnBeginDrag(event);
  // Keeps Update from pulling the list towards snapTarget while the finger moves it.
  snapping = false;
  startDragPosition = event.position;
}

void ScrollSnap::OnEndDrag(engine::PointerEventData& event) {
  ScrollRect::OnEndDrag(event);
  snapping = true;
  const int axis = Axis();
  const float d = startDragPosition[axis] - event.position[axis];
  const float s = d >= 0 ? 1.0f : -1.0f;
  const int32_t n = ElementCount();
  if (n < 2) {
    ChangeIndex(0);
    return;
  }
  const float p = NormalizedPosition(axis);
  // Halves go to the even neighbour (the default rounding mode).
  const auto rounded =
      static_cast<int32_t>(std::nearbyint((s * SMOOTH_MULTIPLIER + p) * static_cast<float>(n - 1)));
  // With 5 pages and p = 0.3, a positive s gives (0.1 + 0.3) * 4 = 1.6, so page 2, and a negative
  // one 0.2 * 4 = 0.8, so page 1. The clamp matters at the ends: 11 pages at p = 1 give 11, which
  // becomes 10.
  const int32_t index = std::clamp(rounded, 0, n - 1);
  if (index == CurrentIndex) return;  // glides back to the page it was on
  ChangeIndex(index);
}

void ScrollSnap::Update() {
  if (!snapping || ElementCount() < 2) return;
  const int axis = Axis();
  // The share of the remaining distance covered in this frame. With an elasticity of 0.1, a frame
  // of 0.016 s gives 0.16; one of 0.2 s gives 2, cut to 1 so that a slow frame lands on the target
  // instead of passing it.
  const float t = std::clamp(engine::Time::DeltaTime() * elasticity * SNAP_MULTIPLIER, 0.0f, 1.0f);
  const float position = NormalizedPosition(axis);
  SetNormalizedPosition(position + (snapTarget - position) * t, axis);
}

// --- ScrollSnapContext --------------------------------------------------------

void ScrollSnapContext::Awake() {
  ScrollSnap* snap = GetComponent<ScrollSnap>();
  scrollSnap = engine::Ref<ScrollSnap>(snap);
  // The callback captures this, so OnDestroy has to unsubscribe with the token kept here.
  if (snap) token_ = snap->onIndexChanged.Subscribe([this](int32_t index) { UpdateContext(index); });
  context = ResolveInterface<IContextManager>(contextObject.get(), "IContextManager");
  UpdateContext(0);
}

void ScrollSnapContext::OnDestroy() {
  if (ScrollSnap* snap = scrollSnap.get()) snap->onIndexChanged.Unsubscribe(token_);
}

// A page that is absent or has no Identification still leads to a Set, with a null reference, so
// the previous page's entity does not stay current.
void ScrollSnapContext::UpdateContext(int32_t index) {
  ScrollSnap* snap = scrollSnap.get();
  if (!snap || !context || !contextObject) return;
  engine::SceneObject* page = ActiveChild(snap->content.get(), index);
  Identification* identification = page ? page->GetComponent<Identification>() : nullptr;
  context->Set(ObjectRef(identification ? identification->GetKey() : nullptr));
}

// --- ScrollDirector -----------------------------------------------------------

void ScrollDirector::OnInitializePotentialDrag(engine::PointerEventData& event) {
  if (engine::ScrollRect* h = horizontalScroller.get()) h->OnInitializePotentialDrag(event);
  if (engine::ScrollRect* v = verticalScroller.get()) v->OnInitializePotentialDrag(event);
}

void ScrollDirector::OnBeginDrag(engine::PointerEventData& event) {
  // Only the size of the movement counts: (-5, 2) goes to the horizontal list, and a tie such as
  // (3, 3) to the vertical one. The choice holds until the drag ends, even if the finger turns.
  const bool sideways = std::abs(event.delta.x) > std::abs(event.delta.y);
  selected = sideways ? horizontalScroller : verticalScroller;
  if (engine::ScrollRect* owner = selected.get()) owner->OnBeginDrag(event);
}

void ScrollDirector::OnDrag(engine::PointerEventData& event) {
  if (engine::ScrollRect* owner = selected.get()) owner->OnDrag(event);
}

void ScrollDirector::OnEndDrag(engine::PointerEventData& event) {
  if (engine::ScrollRect* owner = selected.get()) owner->OnEndDrag(event);
  // Cleared after the owner has had its event, so later drag events reach no list until a new drag
  // begins.
  selected = nullptr;
}

// Looks for the ScrollRect on the page object itself. An index out of range leaves the previous
// scroller in place.
void ScrollDirector::UpdateVerticalScroller(int32_t index) {
  engine::ScrollRect* outer = horizontalScroller.get();
  if (!outer || !outer->content || index < 0) return;
  const engine::SceneObject& holder = outer->content->gameObject();
  if (static_cast<size_t>(index) >= holder.childCount()) return;
  verticalScroller = engine::Ref<engine::ScrollRect>(
      holder.GetChild(static_cast<size_t>(index)).GetComponent<engine::ScrollRect>());
}

void ScrollDirector::UpdateHorizontalScroller(int32_t index) {
  engine::ScrollRect* outer = verticalScroller.get();
  if (!outer || !outer->content || index < 0) return;
  const engine::SceneObject& holder = outer->content->gameObject();
  if (static_cast<size_t>(index) >= holder.childCount()) return;
  horizontalScroller = engine::Ref<engine::ScrollRect>(
      holder.GetChild(static_cast<size_t>(index)).GetComponent<engine::ScrollRect>());
}

}  // namespace Quillon::UI

using Quillon::UI::ScrollDirector;
using Quillon::UI::ScrollSnap;
using Quillon::UI::ScrollSnapContext;
REFLECT_TYPE(ScrollSnap, engine::ScrollRect) {
  type.Field("CurrentIndex", &ScrollSnap::CurrentIndex);
  type.Field("snapTarget", &ScrollSnap::snapTarget);
  type.Field("snapping", &ScrollSnap::snapping);
  type.Field("onIndexChanged", &ScrollSnap::onIndexChangedReactions);
  type.ReadOnly("ElementCount", [](const ScrollSnap& s) { return s.ElementCount(); });
  type.Operation("Select", [](ScrollSnap& s, int32_t i) { s.Select(i); });
  type.Operation("Jump", [](ScrollSnap& s, int32_t i) { s.Jump(i); });
  type.Operation("ResetIndex", [](ScrollSnap& s) { s.ResetIndex(); });
  type.Operation("Next", [](ScrollSnap& s) { s.Next(); });
  type.Operation("Previous", [](ScrollSnap& s) { s.Previous(); });
  type.Operation("TryIncrementIndex", [](ScrollSnap& s) { s.TryIncrementIndex(); });
  type.Operation("TryDecrementIndex", [](ScrollSnap& s) { s.TryDecrementIndex(); });
}
// scrollSnap and context are not registered, because Awake works both out.
REFLECT_TYPE(ScrollSnapContext, engine::Component) {
  type.Field("contextObject", &ScrollSnapContext::contextObject);
  type.Operation("UpdateContext", [](ScrollSnapContext& s, int32_t i) { s.UpdateContext(i); });
}
REFLECT_TYPE(ScrollDirector, engine::Component) {
  type.Field("horizontalScroller", &ScrollDirector::horizontalScroller);
  type.Field("verticalScroller", &ScrollDirector::verticalScroller);
  type.Operation("UpdateVerticalScroller", [](ScrollDirector& s, int32_t i) { s.UpdateVerticalScroller(i); });
  type.Operation("UpdateHorizontalScroller",
                 [](ScrollDirector& s, int32_t i) { s.UpdateHorizontalScroller(i); });
}
