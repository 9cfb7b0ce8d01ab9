// What the canvas renderer draws, as geometry (no GL needed): sliced and
// filled images, masks, canvas groups, text layout caching, scaling.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/ui_test_support.h"

namespace {

using namespace engine;
using engine::testing::At;
using engine::testing::MakeCanvas;
using engine::testing::MakeElement;

// Sums the triangles by cross product, taking the vertices as a plain list of three per triangle.
// The absolute value makes winding irrelevant, and overlapping triangles count twice, so a 10 by
// 10 quad gives 50 + 50 = 100.
float Area(const std::vector<UiVertex>& v) {
  float area = 0;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    const Vector2 a = v[i + 1].position - v[i].position, b = v[i + 2].position - v[i].position;
    area += std::fabs(a.x * b.y - a.y * b.x) / 2;
  }
  return area;
}

// The same border applies on all four sides of a 32 by 32 texture, so a border of 12 leaves a
// middle of 8 pixels.
std::shared_ptr<Sprite> BorderedSprite(float border) {
  std::string error;
  auto sprite = Sprite::Create(std::make_shared<Texture2D>(32, 32), error);
  sprite->SetBorder(Vector4(border));
  return sprite;
}

TEST(CanvasGeometryTest, SlicedImagesKeepTheirBordersAtSize) {
  HeadlessWorld w;
  Image& image = w.CreateObject("Image").AddComponent<Image>();
  image.sprite = BorderedSprite(12);
  image.type = Image::Type::Sliced;
  UiGeometry g;
  // The clip rectangle in the last argument is far larger than the image, so it cannot affect the
  // result.
  AddImageGeometry(g, image, At(0, 0, 200, 100), 2, Vector4(1), Vector4(-1e9f, -1e9f, 1e9f, 1e9f));
  // Nine patches, each drawn as two triangles of three vertices, make 54.
  ASSERT_EQ(g.vertices.size(), 9u * 6u);
  // The first quad is the lower-left corner: 12 sprite pixels at 2 target pixels each.
  EXPECT_EQ(g.vertices[2].position, Vector2(24, 24));
  // A gap or an overlap between patches would move the sum away from 20000.
  EXPECT_NEAR(Area(g.vertices), 200 * 100, 1e-2);
  // In a rectangle smaller than its borders, they shrink in proportion.
  g.vertices.clear();
  AddImageGeometry(g, image, At(0, 0, 30, 30), 2, Vector4(1), Vector4(-1e9f, -1e9f, 1e9f, 1e9f));
  // Two borders of 24 need 48 units where only 30 exist, so each is scaled by 30 / 48 and becomes
  // 15.
  EXPECT_EQ(g.vertices[2].position, Vector2(15, 15));
}

TEST(CanvasGeometryTest, FilledImagesCoverTheirFillAmount) {
  HeadlessWorld w;
  Image& image = w.CreateObject("Image").AddComponent<Image>();
  image.type = Image::Type::Filled;
  struct Case {
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
  };
  // The amounts are picked so that swept angle and covered area agree. At 0.1 of a turn from the
  // centre they would not: 36 degrees cover about 581 of the 6400 units, not 640.
  const Case cases[] = {
      {Image::FillMethod::Horizontal, 0, true, 0.3f}, {Image::FillMethod::Vertical, 1, true, 0.6f},
      {Image::FillMethod::Radial360, 0, true, 0.25f}, {Image::FillMethod::Radial360, 2, false, 0.625f},
      {Image::FillMethod::Radial360, 1, true, 1.0f},  {Image::FillMethod::Radial180, 3, true, 0.5f},
      {Image::FillMethod::Radial90, 2, false, 0.5f},  {Image::FillMethod::Radial360, 0, true, 0.0f},
  };
  // One image serves all cases, so each pass sets all four fill properties and nothing carries
  // over from the case before.
  for (const Case& c : cases) {
    image.fillMethod = c.method;
    image.fillOrigin = c.origin;
    image.fillClockwise = c.clockwise;
    image.SetFillAmount(c.amount);
    UiGeometry g;
    // A square: sweeps of whole eighths of a turn from the centre, or halves from an edge or a
    // corner, cover that share of it.
    AddImageGeometry(g, image, At(10, 20, 80, 80), 1, Vector4(1), Vector4(-1e9f, -1e9f, 1e9f, 1e9f));
    EXPECT_NEAR(Area(g.vertices), 6400 * c.amount, 1) << int(c.method) << " origin " << c.origin;
    // Area alone would not notice a shape of the right size in the wrong place, so the left edge
    // at 10 and the top edge at 20 + 80 are checked too.
    for (const UiVertex& v : g.vertices) {
      EXPECT_GE(v.position.x, 10 - 1e-3f);
      EXPECT_LE(v.position.y, 100 + 1e-3f);
    }
  }
  // Clockwise from the bottom, a quarter covers the lower-left quarter.
  image.fillMethod = Image::FillMethod::Radial360;
  image.fillOrigin = 0;
  image.fillClockwise = true;
  image.SetFillAmount(0.25f);
  UiGeometry g;
  AddImageGeometry(g, image, At(0, 0, 80, 80), 1, Vector4(1), Vector4(-1e9f, -1e9f, 1e9f, 1e9f));
  // The area is the same for whichever quarter is filled; only the positions tell the direction
  // and the starting side apart.
  for (const UiVertex& v : g.vertices) EXPECT_TRUE(v.position.x <= 40 + 1e-3f && v.position.y <= 40 + 1e-3f);
}

// Gives each test a headless world with one canvas. The screen size is set before the canvas is
// made and matches the 400 by 300 target that Build passes.
class CanvasBuildTest : public ::testing::Test {
 protected:
  CanvasBuildTest() {
    w.world().platform().dataPath = std::string(PROJECT_SOURCE_DIR) + "/content";
    w.world().platform().screenWidth = 400;
    w.world().platform().screenHeight = 300;
    canvas = &MakeCanvas(w);
  }
  // Hands back a reference, not a copy, so the tests finish reading one result before they build
  // again.
  const UiGeometry& Build() { return w->Service<CanvasRenderer>().BuildCanvas(*canvas, {400, 300}); }

  HeadlessWorld w;
  Canvas* canvas;
};

TEST_F(CanvasBuildTest, MasksClipAndSkipWhatLiesOutside) {
  SceneObject& mask = MakeElement(w, "Mask", canvas->gameObject(), At(100, 100, 50, 50));
  mask.AddComponent<RectMask2D>();
  // Positions are relative to the mask: this image spans x 110 to 210 and crosses the mask's right
  // edge at 150, while the next one starts at 300.
  MakeElement(w, "Inside", mask, At(10, 10, 100, 10)).AddComponent<Image>();
  MakeElement(w, "Outside", mask, At(200, 0, 10, 10)).AddComponent<Image>();
  const UiGeometry& g = Build();
  // Only the element that reaches into the mask draws, clipped to it.
  ASSERT_EQ(g.vertices.size(), 6u);
  // The clip holds the minimum corner, then the maximum corner, not a position and a size.
  EXPECT_EQ(g.vertices[0].clip, Vector4(100, 100, 150, 150));
  mask.GetComponent<RectMask2D>()->SetEnabled(false);
  // With the mask disabled both images draw, six vertices each.
  EXPECT_EQ(Build().vertices.size(), 12u);
}

TEST_F(CanvasBuildTest, GroupsFadeEverythingBelowThemAndScaleFollowsTheCanvas) {
  SceneObject& outer = MakeElement(w, "Outer", canvas->gameObject(), At(0, 0, 100, 100));
  outer.AddComponent<CanvasGroup>().alpha = 0.5f;
  SceneObject& inner = MakeElement(w, "Inner", outer, At(0, 0, 10, 10));
  inner.AddComponent<CanvasGroup>().alpha = 0.5f;
  inner.AddComponent<Image>().color = {1, 1, 1, 0.8f};
  SceneObject& free = MakeElement(w, "Free", outer, At(20, 0, 10, 10));
  CanvasGroup& own = free.AddComponent<CanvasGroup>();
  own.ignoreParentGroups = true;
  own.alpha = 0.9f;
  free.AddComponent<Image>();
  canvas->scaleFactor = 2;
  const UiGeometry& g = Build();
  ASSERT_EQ(g.vertices.size(), 12u);
  // Nested group alphas multiply with the image's own: 0.5 × 0.5 × 0.8 = 0.2. Inner was added
  // before Free, so its quad comes first and Free's starts at vertex 6.
  EXPECT_FLOAT_EQ(g.vertices[0].color.w, 0.8f * 0.25f);
  EXPECT_FLOAT_EQ(g.vertices[6].color.w, 0.9f);
  EXPECT_EQ(g.vertices[6].position, Vector2(40, 0));  // canvas units × scale factor
  // Multiplying alone would leave Free at 0.9, since it ignores its parents; a zero alpha has to
  // cut off the whole subtree.
  outer.GetComponent<CanvasGroup>()->alpha = 0;
  EXPECT_TRUE(Build().vertices.empty());  // a group at zero hides what it holds, even an ignoring one
}

TEST_F(CanvasBuildTest, TextsAreLaidOutOnlyWhenTheyChange) {
  Text& text = MakeElement(w, "Label", canvas->gameObject(), At(0, 0, 200, 40)).AddComponent<Text>();
  text.text = "Score 10";
  CanvasRenderer& renderer = w->Service<CanvasRenderer>();
  const size_t glyphs = Build().vertices.size();
  EXPECT_EQ(glyphs, 7u * 6u);  // the space draws nothing
  Build();
  // The counter runs over the renderer's lifetime, so one layout here means the second build
  // reused the first one's.
  EXPECT_EQ(renderer.layouts(), 1u);
  // The new string has the same length, so comparing lengths would miss the change.
  text.text = "Score 11";
  Build();
  EXPECT_EQ(renderer.layouts(), 2u);
}

TEST(CanvasScalerTest, ScalesWithTheScreenOnALogScale) {
  CanvasScaler scaler;
  scaler.uiScaleMode = ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {1080, 1920};
  struct Case {
    Vector2 screen;
    float match, expected;
  };
  // The match value blends the base-2 logarithms of the width and height ratios. For 2160x960
  // these are 1 and -1, whose midpoint 0 gives a scale of 1, where a plain average of 2 and 0.5
  // would give 1.25.
  const Case cases[] = {{{1080, 1920}, 0, 1},   {{540, 960}, 0.5f, 0.5f},
                        {{2160, 1920}, 0, 2},   {{2160, 1920}, 1, 1},
                        {{2160, 960}, 0.5f, 1}, {{1080, 3840}, 0.25f, std::exp2(0.25f)}};
  for (const Case& c : cases) {
    scaler.matchWidthOrHeight = c.match;
    EXPECT_FLOAT_EQ(scaler.ScaleFor(c.screen), c.expected) << c.screen.x << "x" << c.screen.y;
  }
  // In this mode the screen size and the reference resolution set above have no effect; the fixed
  // factor is the answer.
  scaler.uiScaleMode = ScaleMode::ConstantPixelSize;
  scaler.scaleFactor = 1.5f;
  EXPECT_FLOAT_EQ(scaler.ScaleFor({100, 100}), 1.5f);
}

}  // namespace
