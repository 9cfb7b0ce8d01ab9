// How the event system hands the primary pointer to widgets: the topmost
// graphic decides, canvas groups can let the pointer through or switch
// widgets off, a drag goes to the scroll view, and a disabled event system
// sends nothing.
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {
using namespace engine::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A scroll view that records its drag notifications, the way a snapping
// list derived from it would see them.
class RecordingScroll : public ComponentOf<RecordingScroll, ScrollRect> {
 public:
  std::vector<std::string>* journal = nullptr;
  void OnBeginDrag(PointerEventData& e) override {
    ScrollRect::OnBeginDrag(e);
    Note("begin");
  }
  void OnDrag(PointerEventData& e) override {
    ScrollRect::OnDrag(e);
    Note("drag");
  }
  void OnEndDrag(PointerEventData& e) override {
    ScrollRect::OnEndDrag(e);
    Note("end");
  }

 private:
  void Note(const char* what) {
    if (journal && (journal->empty() || journal->back() != what)) journal->push_back(what);
  }
};

class PointerRouting : public ::testing::Test {
 protected:
  int bottomClicks = 0, topClicks = 0;
  std::vector<std::string> journal;
  HeadlessWorld h{0.02f};
  Canvas& canvas = MakeCanvas(h);
  EventSystem& events = MakeEventSystem(h);
  SceneObject& root = canvas.gameObject();
  Button& bottom = MakeButton(h, "Bottom", root, At(100, 100, 200, 200), &bottomClicks);
  Button& top =
      MakeButton(h, "Top", root, At(150, 150, 200, 200), &topClicks);  // later sibling: drawn over Bottom
  const Vector2 overlap{200, 200};
  const Vector2 bottomOnly{120, 120};
};

TEST_F(PointerRouting, ClickGoesToTheTopmostWidgetOnly) {
  h.Tap(overlap);
  EXPECT_EQ(topClicks, 1);
  EXPECT_EQ(bottomClicks, 0);
  h.Tap(bottomOnly);
  EXPECT_EQ(bottomClicks, 1);

  // Moving Bottom after Top in the hierarchy draws it on top.
  bottom.gameObject().SetSiblingIndex(1);
  h.Tap(overlap);
  EXPECT_EQ(bottomClicks, 2);
  EXPECT_EQ(topClicks, 1);
}

TEST_F(PointerRouting, HigherCanvasCoversLowerCanvas) {
  Canvas& front = MakeCanvas(h, "Front");
  int frontClicks = 0;
  MakeButton(h, "FrontButton", front.gameObject(), At(0, 0, 400, 400), &frontClicks);
  h.Tap(overlap);
  EXPECT_EQ(frontClicks, 1);  // enabled later, same order: on top

  front.sortingOrder = -1;
  h.Tap(overlap);
  EXPECT_EQ(topClicks, 1);

  // An overlay canvas covers camera canvases whatever their sorting order.
  front.renderMode = RenderMode::ScreenSpaceCamera;
  front.sortingOrder = 0;
  canvas.sortingOrder = -5;
  h.Tap(overlap);
  EXPECT_EQ(topClicks, 2);
  EXPECT_EQ(frontClicks, 1);

  // Between camera canvases the camera drawn later (greater depth) is on top.
  canvas.renderMode = RenderMode::ScreenSpaceCamera;
  Camera& near = h.CreateObject("Near").AddComponent<Camera>();
  Camera& far = h.CreateObject("Far").AddComponent<Camera>();
  front.worldCamera = &near;
  canvas.worldCamera = &far;
  near.depth = 1;
  h.Tap(overlap);
  EXPECT_EQ(frontClicks, 2);
  far.depth = 2;
  h.Tap(overlap);
  EXPECT_EQ(topClicks, 3);
}

TEST_F(PointerRouting, ClickNeedsPressAndReleaseOverTheSameWidget) {
  h.PointerDown(overlap);
  h.Step();
  h.PointerMove({900, 900});  // leaves the button (and passes the drag threshold: no drag handler here)
  h.Step();
  h.PointerUp({900, 900});
  h.Step();
  h.PointerDown({900, 900});
  h.Step();
  h.PointerUp(overlap);
  h.Step();
  EXPECT_EQ(topClicks, 0);
  EXPECT_EQ(bottomClicks, 0);
}

TEST_F(PointerRouting, WidgetThatIsNotInteractableCoversButIgnoresTheClick) {
  top.interactable = false;
  h.Tap(overlap);
  EXPECT_EQ(topClicks, 0);
  EXPECT_EQ(bottomClicks, 0);

  // The same through a canvas group that is not interactable.
  top.interactable = true;
  CanvasGroup& group = top.gameObject().AddComponent<CanvasGroup>();
  group.interactable = false;
  h.Tap(overlap);
  EXPECT_EQ(topClicks, 0);
  EXPECT_EQ(bottomClicks, 0);
  EXPECT_EQ(top.currentSelectionState(), SelectionState::Disabled);
}

TEST_F(PointerRouting, CanvasGroupThatDoesNotBlockLetsThePointerThrough) {
  SceneObject& panel = MakeElement(h, "Panel", root, At(0, 0, 1080, 1920));
  panel.AddComponent<Image>();  // a full-screen panel over both buttons
  CanvasGroup& group = panel.AddComponent<CanvasGroup>();
  h.Tap(overlap);
  EXPECT_EQ(topClicks, 0);  // the panel's image takes the pointer

  group.blocksRaycasts = false;
  h.Tap(overlap);
  EXPECT_EQ(topClicks, 1);

  // A group above a button that does not block hides the button from the
  // pointer; a group below it that ignores its parents brings it back.
  CanvasGroup& above = root.AddComponent<CanvasGroup>();
  above.blocksRaycasts = false;
  h.Tap(overlap);
  EXPECT_EQ(topClicks, 1);
  EXPECT_EQ(bottomClicks, 0);
  CanvasGroup& own = top.gameObject().AddComponent<CanvasGroup>();
  own.ignoreParentGroups = true;
  h.Tap(overlap);
  EXPECT_EQ(topClicks, 2);
}

TEST_F(PointerRouting, DragIsHandedToTheScrollView) {
  SceneObject& view = MakeElement(h, "View", root, At(0, 1000, 600, 400));
  view.AddComponent<Image>();
  view.AddComponent<RectMask2D>();
  RecordingScroll& scroll = view.AddComponent<RecordingScroll>();
  scroll.journal = &journal;
  scroll.vertical = false;
  SceneObject& content = MakeElement(h, "Content", view, At(0, 0, 1800, 400));
  scroll.content = RectOf(content);
  int itemClicks = 0, hiddenClicks = 0;
  MakeButton(h, "Item", content, At(100, 100, 200, 200), &itemClicks);
  MakeButton(h, "Hidden", content, At(700, 100, 200, 200), &hiddenClicks);  // outside the view

  // A tap on the item is a click, not a drag.
  h.Tap({200, 1200});
  EXPECT_EQ(itemClicks, 1);
  EXPECT_THAT(journal, IsEmpty());

  // Moving less than the threshold is still a click.
  Drag(h, {200, 1200}, {206, 1200});
  EXPECT_EQ(itemClicks, 2);
  EXPECT_THAT(journal, IsEmpty());

  // Pressing the item and moving away drags the content, and the item is
  // not clicked.
  Drag(h, {200, 1200}, {100, 1200});
  EXPECT_EQ(itemClicks, 2);
  EXPECT_THAT(journal, ElementsAre("begin", "drag", "end"));
  EXPECT_LT(RectOf(content)->anchoredPosition.x, -50);  // it followed the pointer left
  EXPECT_EQ(RectOf(content)->anchoredPosition.y, 0);    // not along the axis that is off

  // The mask keeps the part of the content outside the view from the pointer.
  h.Tap({800, 1200});
  EXPECT_EQ(hiddenClicks, 0);
}

TEST_F(PointerRouting, DisabledEventSystemSendsNothing) {
  events.SetEnabled(false);
  h.Tap(overlap);
  EXPECT_EQ(topClicks, 0);
  EXPECT_FALSE(events.IsPointerOverGameObject());
  events.SetEnabled(true);
  h.Tap(overlap);
  EXPECT_EQ(topClicks, 1);
}

TEST_F(PointerRouting, DisablingTheEventSystemMidPressEndsItWithoutClick) {
  SceneObject& view = MakeElement(h, "View", root, At(0, 1000, 600, 400));
  view.AddComponent<Image>();
  RecordingScroll& scroll = view.AddComponent<RecordingScroll>();
  scroll.journal = &journal;
  scroll.content = RectOf(MakeElement(h, "Content", view, At(0, 0, 1800, 400)));

  h.PointerDown({300, 1200});
  h.Step();
  h.PointerMove({200, 1200});
  h.Step();
  EXPECT_TRUE(scroll.dragging());
  events.SetEnabled(false);
  EXPECT_THAT(journal, ElementsAre("begin", "drag", "end"));
  EXPECT_FALSE(scroll.dragging());
  h.PointerUp({200, 1200});
  h.Step();
  events.SetEnabled(true);

  // A press that began before the system was disabled does not click.
  h.PointerDown(overlap);
  h.Step();
  EXPECT_TRUE(top.IsPressed());
  events.SetEnabled(false);
  EXPECT_FALSE(top.IsPressed());
  events.SetEnabled(true);
  h.PointerUp(overlap);
  h.Step();
  EXPECT_EQ(topClicks, 0);
}

TEST_F(PointerRouting, HandlersMayThrowOrDestroyWithoutBreakingRouting) {
  top.onClick.Subscribe([] { throw std::runtime_error("boom"); });
  h.Tap(overlap);
  EXPECT_EQ(topClicks, 1);
  EXPECT_TRUE(h.logs().Contains(LogLevel::Error, "Exception in engine::Button on 'Top': boom"));

  // A click handler that destroys its own button.
  top.onClick.Clear();
  top.onClick.Subscribe([&] { h->objects().Destroy(top.gameObject()); });
  h.Tap(overlap);
  h.Tap(overlap);  // the button is gone: the one below gets it
  EXPECT_EQ(bottomClicks, 1);
}

TEST_F(PointerRouting, InactiveObjectsAndDisabledGraphicsAreNotHit) {
  top.gameObject().SetActive(false);
  h.Tap(overlap);
  EXPECT_EQ(bottomClicks, 1);
  top.gameObject().SetActive(true);
  top.GetComponent<Image>()->raycastTarget = false;
  h.Tap(overlap);
  EXPECT_EQ(bottomClicks, 2);
  EXPECT_EQ(topClicks, 0);
}

TEST_F(PointerRouting, PressedAndHighlightedStatesFollowThePointer) {
  h.PointerDown(overlap);
  h.Step();
  EXPECT_EQ(top.currentSelectionState(), SelectionState::Pressed);
  EXPECT_EQ(events.currentSelectedGameObject(), &top.gameObject());
  h.PointerUp(overlap);
  h.Step();
  // A mouse stays over the button (highlighted) but the press selected it.
  EXPECT_TRUE(top.IsHighlighted());
  EXPECT_EQ(top.currentSelectionState(), SelectionState::Selected);

  // Pressing empty space clears the selection.
  h.Tap({900, 1800});
  EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
  EXPECT_FALSE(top.IsHighlighted());

  // A finger leaves nothing highlighted once it lifts.
  h->input().PointerDown(overlap, 7);
  h.Step();
  EXPECT_TRUE(top.IsPressed());
  h->input().PointerUp(overlap, 7);
  h.Step();
  EXPECT_FALSE(top.IsHighlighted());
  EXPECT_EQ(topClicks, 2);
}

}  // namespace
}  // namespace engine
