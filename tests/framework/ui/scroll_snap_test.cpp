// The snapping page list: the page a drag ends on, gliding there, the steps
// and their limits, inactive pages, one page, and the page as a context.
#include "framework/ui/scroll_snap.h"

#include <cmath>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../core/key_test_support.h"
#include "framework/core/entity.h"
#include "framework/core/identification.h"
#include "tests/engine/ui/ui_test_support.h"

namespace Quillon::UI {
namespace {
using namespace engine::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ScrollSnapTest : public KeyTest {
 protected:
  ScrollSnapTest() { world.SetFrameDelta(0.02f); }

  // A 600 x 400 view over `pages` pages of its own size (plus `hidden`
  // inactive pages after the first).
  ScrollSnap& MakeList(int pages, int hidden = 0) {
    view = &MakeElement(world, "View", canvas.gameObject(), At(0, 0, 600, 400));
    view->AddComponent<engine::Image>();
    auto& snap = view->AddComponent<ScrollSnap>();
    snap.vertical = false;
    content = &Place(MakeElement(world, "Content", *view, {}), At(0, 0, 600.0f * pages, 400));
    snap.content = content;
    for (int i = 0; i < pages + hidden; ++i) {
      engine::SceneObject& page = MakeElement(world, "Page" + std::to_string(i), content->gameObject(), {});
      if (i >= 1 && i <= hidden) page.SetActive(false);
    }
    snap.onIndexChanged.Subscribe([this](int32_t index) { reported.push_back(index); });
    return snap;
  }
  // A drag from x `fromX` to x `toX` released with the list at `position`.
  void EndDragAt(ScrollSnap& snap, float fromX, float toX, float position) {
    engine::PointerEventData event;
    event.position = {fromX, 200};
    snap.OnBeginDrag(event);
    snap.SetHorizontalNormalizedPosition(position);
    event.position = {toX, 200};
    snap.OnEndDrag(event);
  }

  engine::Canvas& canvas = MakeCanvas(world);
  engine::EventSystem& events = MakeEventSystem(world);
  engine::SceneObject* view = nullptr;
  engine::RectTransform* content = nullptr;
  std::vector<int32_t> reported;
};

TEST_F(ScrollSnapTest, ADragEndsOnThePageItWasHeadingFor) {
  struct Case {
    float fromX, toX, releasedAt;
    int32_t page;
  };
  // Five pages resting on page 2 (0.5); leftward drags move the list on.
  for (Case c : {Case{500, 300, 0.56f, 3}, Case{500, 300, 0.46f, 2}, Case{300, 500, 0.62f, 2},
                 Case{300, 500, 0.40f, 1}, Case{500, 300, 0.99f, 4}}) {
    ScrollSnap& snap = MakeList(5);
    snap.Jump(2);
    reported.clear();
    EndDragAt(snap, c.fromX, c.toX, c.releasedAt);
    EXPECT_EQ(snap.CurrentIndex, c.page) << c.releasedAt;
    if (c.page == 2) EXPECT_THAT(reported, IsEmpty()) << c.releasedAt;
    else EXPECT_THAT(reported, ElementsAre(c.page)) << c.releasedAt;
    world.StepSeconds(1.0);
    EXPECT_NEAR(snap.horizontalNormalizedPosition(), c.page / 4.0f, 1e-3f) << c.releasedAt;
    world->objects().DestroyImmediate(*view);
  }
}

TEST_F(ScrollSnapTest, AFingerDragWithInertiaSettlesOnTheNextPage) {
  ScrollSnap& snap = MakeList(5);
  world.PointerDown({500, 200});
  world.Step();
  for (int i = 1; i <= 4; ++i) {
    world.PointerMove({500.0f - 50.0f * i, 200});
    world.Step();
    EXPECT_EQ(snap.CurrentIndex, 0);  // the page changes only when the drag ends
    EXPECT_FALSE(snap.snapping);
  }
  world.PointerUp({300, 200});
  world.Step();
  EXPECT_THAT(reported, ElementsAre(1));
  world.StepSeconds(1.5);
  EXPECT_NEAR(snap.horizontalNormalizedPosition(), 0.25f, 1e-3f);
  EXPECT_THAT(reported, ElementsAre(1));
}

TEST_F(ScrollSnapTest, StepsSelectionAndJumps) {
  ScrollSnap& snap = MakeList(5);
  snap.Jump(3);
  EXPECT_FLOAT_EQ(snap.horizontalNormalizedPosition(), 0.75f);
  snap.Jump(3);
  EXPECT_THAT(reported, ElementsAre(3));
  snap.Jump(4);
  snap.TryIncrementIndex();  // the last page: nothing
  EXPECT_EQ(snap.CurrentIndex, 4);
  snap.Next();  // a horizontal list is not limited
  EXPECT_EQ(snap.CurrentIndex, 5);
  snap.TryDecrementIndex();
  EXPECT_EQ(snap.CurrentIndex, 4);
  snap.ResetIndex();
  EXPECT_EQ(snap.CurrentIndex, 0);
  EXPECT_FLOAT_EQ(snap.horizontalNormalizedPosition(), 0);
  snap.TryDecrementIndex();
  EXPECT_THAT(reported, ElementsAre(3, 4, 5, 4, 0));

  snap.horizontal = false;  // as a vertical list: limited, and reset to the top
  snap.vertical = true;
  snap.Select(9);
  EXPECT_EQ(snap.CurrentIndex, 4);
  snap.Select(-2);
  EXPECT_EQ(snap.CurrentIndex, 0);
  snap.ResetIndex();
  EXPECT_EQ(snap.CurrentIndex, 4);
}

TEST_F(ScrollSnapTest, InactivePagesDoNotCount) {
  ScrollSnap& snap = MakeList(5, 2);  // pages 1 and 2 of seven are off
  EXPECT_EQ(snap.ElementCount(), 5);
  snap.Jump(1);
  EXPECT_FLOAT_EQ(snap.snapTarget, 0.25f);
}

TEST_F(ScrollSnapTest, ASinglePageRestsOnPageZeroWithoutSnapping) {
  ScrollSnap& snap = MakeList(1);
  snap.Select(0);
  EXPECT_EQ(snap.snapTarget, 0);
  EXPECT_FALSE(std::isnan(snap.PagePosition(0)));
  EndDragAt(snap, 500, 300, 0);
  EXPECT_EQ(snap.CurrentIndex, 0);
  EXPECT_FALSE(std::isnan(snap.snapTarget));
  snap.TryIncrementIndex();
  const float before = content->anchoredPosition.x;
  world.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(content->anchoredPosition.x, before);
  EXPECT_THAT(reported, IsEmpty());
  // No pages at all behaves the same.
  content->gameObject().GetChild(0).SetActive(false);
  EXPECT_EQ(snap.PagePosition(3), 0);
}

TEST_F(ScrollSnapTest, ThePageBecomesTheContextsEntity) {
  Entity knight{"Knight", 401}, mage{"Mage", 402};
  Context::ContextManager selection{"Selection", 400};
  Register(knight, mage, selection);
  view = &MakeElement(world, "View", canvas.gameObject(), At(0, 0, 600, 400));
  view->SetActive(false);
  auto& snap = view->AddComponent<ScrollSnap>();
  snap.vertical = false;
  content = &Place(MakeElement(world, "Content", *view, {}), At(0, 0, 1200, 400));
  snap.content = content;
  for (Entity* entity : {&knight, &mage})
    MakeElement(world, entity->GetName(), content->gameObject(), {})
        .AddComponent<Identification>()
        .SetKey(entity);
  auto& pageContext = view->AddComponent<ScrollSnapContext>();
  pageContext.contextObject = engine::Ref<engine::Object>(&selection);
  view->SetActive(true);
  EXPECT_EQ(selection.GetContextObject<Entity>(), &knight);
  snap.Select(1);
  EXPECT_EQ(selection.GetContextObject<Entity>(), &mage);
}

}  // namespace
}  // namespace Quillon::UI
