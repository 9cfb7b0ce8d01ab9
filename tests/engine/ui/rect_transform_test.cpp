// Layout of elements: anchors, pivot, size and position inside the parent,
// canvas scale, and what counts as inside.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {
using namespace engine::testing;

// A child of a 400 x 300 parent whose lower-left corner is at (100, 200).
class InParent : public ::testing::Test {
 protected:
  HeadlessWorld h;
  Canvas& canvas = MakeCanvas(h);
  SceneObject& parent = MakeElement(h, "Parent", canvas.gameObject(), At(100, 200, 400, 300));
  RectTransform& child = h.CreateObject("Child").AddComponent<RectTransform>();
  void SetUp() override { child.gameObject().SetParent(&parent, false); }
};

TEST_F(InParent, AnchorsPivotAndSizeInTheParent) {
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect expected;
  } cases[] = {
      {"centred point anchor",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 50},
       At(250, 325, 100, 50)},
      {"lower-left, pivot corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, At(110, 220, 100, 50)},
      {"upper-right, pivot corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, At(390, 430, 100, 50)},
      {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, At(110, 220, 380, 260)},
      {"stretch across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 60}, At(100, 435, 400, 60)},
  };
  for (const Case& c : cases) {
    child.anchorMin = c.anchorMin;
    child.anchorMax = c.anchorMax;
    child.pivot = c.pivot;
    child.anchoredPosition = c.position;
    child.sizeDelta = c.sizeDelta;
    EXPECT_EQ(child.ScreenRect(), c.expected) << c.what;
  }
  // The own rectangle is relative to the pivot.
  EXPECT_EQ(child.rect(), Rect({-200, -60}, {200, 0}));
  EXPECT_EQ(child.ScreenPosition(), Vector2(300, 495));
}

TEST(RectTransformLayout, CanvasScaleAndScreenSize) {
  HeadlessWorld h;
  Canvas& canvas = MakeCanvas(h);
  canvas.scaleFactor = 2;
  RectTransform& root = *RectOf(canvas.gameObject());
  EXPECT_EQ(root.CanvasRect(), At(0, 0, 540, 960));  // the root covers the screen
  EXPECT_EQ(root.ScreenRect(), At(0, 0, 1080, 1920));
  RectTransform& box = Place(MakeElement(h, "Box", canvas.gameObject(), {}), At(10, 10, 100, 100));
  EXPECT_EQ(box.ScreenRect(), At(20, 20, 200, 200));
  EXPECT_EQ(box.ScreenToLocal({20, 20}), Vector2(0, 0));  // pivot (0, 0)

  // A stretched element follows the screen.
  box.StretchToParent();
  h->platform().screenWidth = 720;
  EXPECT_EQ(box.ScreenRect(), At(0, 0, 720, 1920));

  // Inside: from the lower-left edge up to, not including, the upper-right.
  Place(box.gameObject(), At(0, 0, 50, 50));
  EXPECT_TRUE(box.ContainsScreenPoint({0, 0}));
  EXPECT_TRUE(box.ContainsScreenPoint({99.5f, 99.5f}));
  EXPECT_FALSE(box.ContainsScreenPoint({100, 50}));
}

TEST_F(InParent, OffsetsAndSizeKeepTheAnchors) {
  RectTransform& r = child;
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.SetOffsetMin({10, 20});
  r.SetOffsetMax({-30, -40});
  EXPECT_EQ(r.ScreenRect(), Rect({110, 220}, {470, 460}));
  EXPECT_EQ(r.offsetMin(), Vector2(10, 20));
  EXPECT_EQ(r.offsetMax(), Vector2(-30, -40));

  r.SetSizeWithCurrentAnchors(RectAxis::Horizontal, 100);
  EXPECT_FLOAT_EQ(r.ScreenRect().width(), 100);
  EXPECT_FLOAT_EQ(r.ScreenRect().center().x, 290);  // around the same pivot point
}

}  // namespace
}  // namespace engine
