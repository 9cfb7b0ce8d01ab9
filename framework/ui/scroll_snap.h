#pragma once
// A scroll view whose content is a row (or column) of equal pages and that
// always comes to rest on one: when a drag ends, the list picks the page
// the drag was heading for (biased by a tenth of the list's length in the
// drag's direction), reports it through onIndexChanged and glides there.
//
// Page i of n rests at the normalised position i / (n - 1). A list of one
// page (or none) rests on page 0 and makes no snapping motion of its own.
// Only active children of the content count as pages.
#include <cstdint>

#include "engine/core/callback_list.h"
#include "engine/reflect/reaction_list.h"
#include "engine/ui/scroll_rect.h"
#include "framework/core/context_manager.h"

namespace Quillon::UI {

class ScrollSnap : public engine::ComponentOf<ScrollSnap, engine::ScrollRect> {
 public:
  static constexpr float SNAP_MULTIPLIER = 100.0f;
  static constexpr float SMOOTH_MULTIPLIER = 0.1f;

  int32_t CurrentIndex = 0;
  engine::CallbackList<int32_t> onIndexChanged;
  // The same notification for authored reactions (authored as "onIndexChanged").
  engine::ReactionList onIndexChangedReactions;
  float snapTarget = 0;
  bool snapping = true;
  engine::Vector2 startDragPosition{0, 0};

  // The number of active children of the content.
  int32_t ElementCount() const;
  // The normalised position of page `index` (0 with fewer than two pages).
  float PagePosition(int32_t index) const;

  // Glides to `index`; a vertical list limits it to the pages, a horizontal
  // one does not (its callers pass a page).
  void Select(int32_t index);
  // Select, then at the page at once.
  void Jump(int32_t index);
  // A horizontal list jumps to page 0, a vertical one to its top page.
  void ResetIndex();
  void Next() { Select(CurrentIndex + 1); }
  void Previous() { Select(CurrentIndex - 1); }
  // One page on or back, when there is one.
  void TryIncrementIndex();
  void TryDecrementIndex();

  void OnBeginDrag(engine::PointerEventData& event) override;
  void OnEndDrag(engine::PointerEventData& event) override;
  void Update() override;

 private:
  int Axis() const { return horizontal ? 0 : 1; }
  void ChangeIndex(int32_t index);
};

// Turns the current page into the current context of a context manager:
// the entity of the Identification on the content's active child.
class ScrollSnapContext : public engine::ComponentOf<ScrollSnapContext> {
 public:
  engine::Ref<engine::Object> contextObject;  // resolved to an IContextManager at creation
  engine::Ref<ScrollSnap> scrollSnap;
  IContextManager* context = nullptr;

  ScrollSnapContext() = default;
  ScrollSnapContext(const ScrollSnapContext& other)
      : ComponentOf(other), contextObject(other.contextObject) {}

  void UpdateContext(int32_t index);

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::CallbackToken token_ = 0;
};

// Shares one drag between a horizontal list and a vertical list nested in
// it: the drag goes to the list in whose direction the finger moved.
class ScrollDirector : public engine::ComponentOf<ScrollDirector>,
                       public engine::IInitializePotentialDragHandler,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IEndDragHandler {
 public:
  engine::Ref<engine::ScrollRect> horizontalScroller;
  engine::Ref<engine::ScrollRect> verticalScroller;
  engine::Ref<engine::ScrollRect> selected;

  void OnInitializePotentialDrag(engine::PointerEventData& event) override;
  void OnBeginDrag(engine::PointerEventData& event) override;
  void OnDrag(engine::PointerEventData& event) override;
  void OnEndDrag(engine::PointerEventData& event) override;
  // The inner lists of page `index` of the other list.
  void UpdateVerticalScroller(int32_t index);
  void UpdateHorizontalScroller(int32_t index);
};

}  // namespace Quillon::UI
