// The scroll view: normalised positions, springing back past the edges,
// clamping, inertia after a drag, and the wheel.
#include "engine/ui/scroll_rect.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {
using namespace engine::testing;

class ScrollView : public ::testing::Test {
 protected:
  std::vector<Vector2> changes;
  HeadlessWorld h{0.02f};
  Canvas& canvas = MakeCanvas(h);
  EventSystem& events = MakeEventSystem(h);
  SceneObject& view = MakeElement(h, "View", canvas.gameObject(), At(0, 0, 600, 400));
  ScrollRect& scroll = view.AddComponent<ScrollRect>();
  RectTransform& content = Place(MakeElement(h, "Content", view, {}), At(0, 0, 1800, 400));

  void SetUp() override {
    view.AddComponent<Image>();
    scroll.content = &content;
    scroll.vertical = false;
    scroll.onValueChanged.Subscribe([this](Vector2 p) { changes.push_back(p); });
  }
};

TEST_F(ScrollView, NormalisedPositionMapsTheHiddenLength) {
  EXPECT_FLOAT_EQ(scroll.horizontalNormalizedPosition(), 0);
  scroll.SetHorizontalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(content.anchoredPosition.x, -600);  // half of the 1200 hidden
  scroll.SetHorizontalNormalizedPosition(1);
  EXPECT_FLOAT_EQ(content.anchoredPosition.x, -1200);
  EXPECT_FLOAT_EQ(scroll.horizontalNormalizedPosition(), 1);
  h.Step();
  ASSERT_FALSE(changes.empty());
  EXPECT_FLOAT_EQ(changes.back().x, 1);

  // Content no larger than the view answers 0 or 1 by which side it is on.
  content.sizeDelta.x = 300;
  content.anchoredPosition.x = 0;
  EXPECT_FLOAT_EQ(scroll.horizontalNormalizedPosition(), 0);
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0);
}

TEST_F(ScrollView, ElasticContentResistsPastTheEdgeAndSpringsBack) {
  h.PointerDown({300, 200});
  h.Step();
  h.PointerMove({500, 200});  // 200 past the start edge
  h.Step();
  const float stretched = content.anchoredPosition.x;
  EXPECT_GT(stretched, 0);
  EXPECT_LT(stretched, 200);  // resisted
  h.PointerUp({500, 200});
  h.StepSeconds(1.0);
  EXPECT_NEAR(content.anchoredPosition.x, 0, 0.5f);
  EXPECT_EQ(scroll.velocity, Vector2(0, 0));
}

TEST_F(ScrollView, ClampedContentStopsAtTheEdge) {
  scroll.movementType = ScrollRect::MovementType::Clamped;
  Drag(h, {300, 200}, {500, 200});
  EXPECT_FLOAT_EQ(content.anchoredPosition.x, 0);
  Drag(h, {500, 200}, {-2000, 200});
  h.StepSeconds(1.0);
  EXPECT_FLOAT_EQ(content.anchoredPosition.x, -1200);
}

TEST_F(ScrollView, InertiaCarriesTheContentOnAfterRelease) {
  Drag(h, {500, 200}, {300, 200}, 4);  // 50 units a frame to the left
  const float released = content.anchoredPosition.x;
  EXPECT_LT(released, -200);  // it followed the pointer, then went on in the release frame
  h.Step(5);
  const float coasting = content.anchoredPosition.x;
  EXPECT_LT(coasting, released);
  h.StepSeconds(5.0);
  EXPECT_EQ(scroll.velocity.x, 0);  // slowed to a stop
  EXPECT_LT(content.anchoredPosition.x, coasting);

  // Without inertia it stays where it was let go.
  scroll.inertia = false;
  const float before = content.anchoredPosition.x;
  Drag(h, {500, 200}, {300, 200}, 4);
  h.Step(10);
  EXPECT_FLOAT_EQ(content.anchoredPosition.x, before - 200);
}

TEST_F(ScrollView, WheelScrollsAlongTheAxisThatIsOn) {
  h->input().PointerMove({300, 200});
  h->input().PointerScroll({0, -2});  // wheel down: further along the content
  h.Step();
  EXPECT_FLOAT_EQ(content.anchoredPosition.x, -2 * scroll.scrollSensitivity);
}

}  // namespace
}  // namespace engine
