// The interface on Mesa's software renderer: a panel of texts, sliced and
// filled images, a mask and a faded group against its golden image; a camera
// canvas behind a nearer scene object.
#include <gtest/gtest.h>

#include "engine/render/builtin_meshes.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_support.h"
#include "support/gl_test.h"
#include "support/golden_image.h"

namespace {

using namespace engine;
using engine::testing::At;
using engine::testing::MakeCanvas;
using engine::testing::MakeElement;

// TEST_SOURCE_DIR comes from the build, so the folder is found without relying on the directory
// the test is started in.
const std::filesystem::path kGolden = std::filesystem::path(TEST_SOURCE_DIR) / "engine/graphics/golden";

// A white rounded rectangle of 32 × 32 pixels with 12-pixel borders.
std::shared_ptr<Sprite> RoundedSprite() {
  // Each pixel centre is clamped to the inner square from 12 to 20, which gives the nearest point
  // of that square; alpha is 12 minus the distance to it. Pixel (0, 16) has its centre at (0.5,
  // 16.5), so d is 11.5 and alpha 0.5, a soft straight edge. Pixel (0, 0) is about 16.3 away and
  // ends up fully transparent, which rounds the corner.
  auto texture = std::make_shared<Texture2D>(32, 32);
  texture->wrapMode = TextureWrapMode::Clamp;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const float cx = std::clamp(x + 0.5f, 12.f, 20.f), cy = std::clamp(y + 0.5f, 12.f, 20.f);
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      texture->SetPixel(x, y, {1, 1, 1, std::clamp(12.f - d, 0.f, 1.f)});
    }
  std::string error;
  auto sprite = Sprite::Create(texture, error);
  // The borders equal the corner radius, so slicing keeps the round corners whole and stretches
  // just the 8 pixels left between them (32 - 12 - 12).
  sprite->SetBorder({12, 12, 12, 12});
  return sprite;
}

// A white disc of 64 × 64 pixels.
std::shared_ptr<Sprite> DiscSprite() {
  // Alpha is the radius 32 minus the distance from the centre, clamped, which leaves a rim about
  // one pixel wide: the centre of pixel (0, 32) is about 31.5 away and gets an alpha near 0.5.
  auto texture = std::make_shared<Texture2D>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      texture->SetPixel(x, y,
                        {1, 1, 1, std::clamp(32.f - std::hypot(x + 0.5f - 32, y + 0.5f - 32), 0.f, 1.f)});
  std::string error;
  return Sprite::Create(texture, error);
}

// Returns the component so that callers can set what the parameters leave out, such as the colour
// or the overflow mode.
Text& AddText(HeadlessWorld& w, SceneObject& parent, Rect rect, const std::string& content, int size,
              TextAnchor alignment = TextAnchor::UpperLeft) {
  SceneObject& o = MakeElement(w, "Text", parent, rect);
  Text& text = o.AddComponent<Text>();
  text.text = content;
  text.fontSize = size;
  text.alignment = alignment;
  return text;
}

Image& AddImage(HeadlessWorld& w, SceneObject& parent, Rect rect, Color color,
                std::shared_ptr<Sprite> sprite = nullptr) {
  SceneObject& o = MakeElement(w, "Image", parent, rect);
  Image& image = o.AddComponent<Image>();
  image.color = color;
  image.sprite = std::move(sprite);
  // Tests the member, because the parameter was moved from above and is empty by now. Without a
  // sprite the image keeps its default type.
  if (image.sprite) image.type = Image::Type::Sliced;
  return image;
}

// The world is a member, so it exists before SetUp runs and is destroyed before the GlTest base.
class TextPanelTest : public test_support::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    w.world().platform().dataPath = std::string(PROJECT_SOURCE_DIR) + "/content";
  }
  HeadlessWorld w;
};

TEST_F(TextPanelTest, MatchesGoldenImage) {
  SceneObject& cameraObject = w.CreateObject("Camera");
  cameraObject.AddComponent<Camera>().backgroundColor = {0.13f, 0.16f, 0.24f, 1};
  Canvas& canvas = MakeCanvas(w);
  // Laid out for 240 × 160 and drawn at twice that: everything scales.
  CanvasScaler& scaler = canvas.gameObject().AddComponent<CanvasScaler>();
  // 480 / 240 and 320 / 160 are both 2, so the width and the height ask for the same scale.
  scaler.uiScaleMode = ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {240, 160};
  SceneObject& root = canvas.gameObject();
  auto rounded = RoundedSprite();

  // 8 + 224 + 8 = 240 and 8 + 144 + 8 = 160, so the panel keeps a margin of 8 units on each side.
  Image& panel = AddImage(w, root, At(8, 8, 224, 144), {0.96f, 0.95f, 0.92f, 1}, rounded);
  SceneObject& p = panel.gameObject();
  AddText(w, p, At(8, 118, 208, 22), "<b>Niveau 3 · Уровень 3</b>", 15, TextAnchor::MiddleCenter).color = {
      0.15f, 0.2f, 0.35f, 1};
  AddText(w, p, At(10, 62, 120, 54),
          "Crème brûlée, naïve café. <color=#d04020>Съешь же ещё</color> этих <size=13>мягких</size> булок.",
          9)
      .color = {0.2f, 0.2f, 0.25f, 1};

  // A mask cuts the strip of chips and the long line to its window.
  SceneObject& window = AddImage(w, p, At(10, 10, 120, 46), {0.82f, 0.86f, 0.93f, 1}).gameObject();
  window.AddComponent<RectMask2D>();
  const Color chips[] = {
      {0.95f, 0.55f, 0.2f, 1}, {0.3f, 0.7f, 0.45f, 1}, {0.35f, 0.5f, 0.9f, 1}, {0.85f, 0.3f, 0.5f, 1}};
  // The chips start at x = -16, 22, 60 and 98. The first begins 16 units before the window and the
  // last ends at 130, 10 past its width of 120, so the mask has to cut at both ends.
  for (int i = 0; i < 4; ++i) AddImage(w, window, At(-16 + 38.f * i, 16, 32, 24), chips[i], rounded);
  AddText(w, window, At(4, 2, 300, 14), "A line far too long for its window, cut by the mask", 9)
      .horizontalOverflow = HorizontalWrapMode::Overflow;

  // A faded group and a gauge filled by a sweep.
  SceneObject& side = MakeElement(w, "Side", p, At(138, 10, 78, 104));
  side.AddComponent<CanvasGroup>().alpha = 0.5f;
  AddImage(w, side, At(0, 0, 78, 104), {0.2f, 0.25f, 0.4f, 1}, rounded);
  AddText(w, side, At(4, 4, 70, 20), "½ alpha", 10, TextAnchor::LowerCenter);
  // The gauge is a child of the panel and not of the faded group, so the group's alpha of 0.5
  // leaves it alone. It is still centred over the group horizontally: 152 + 25 and 138 + 39 are
  // both 177.
  Image& gauge = AddImage(w, p, At(152, 48, 50, 50), {0.95f, 0.7f, 0.15f, 1}, DiscSprite());
  // Replaces the Sliced type that AddImage chose because a sprite was given. A fill of 0.7 sweeps
  // 252 of the 360 degrees.
  gauge.type = Image::Type::Filled;
  gauge.fillMethod = Image::FillMethod::Radial360;
  gauge.SetFillAmount(0.7f);
  AddText(w, gauge.gameObject(), At(0, 0, 50, 50), "70%", 11, TextAnchor::MiddleCenter).color = {0.1f, 0.1f,
                                                                                                 0.1f, 1};

  // The screen size must be in place before the step and must match the size passed to
  // RenderFrame, or the layout and the picture would disagree.
  w.world().platform().screenWidth = 480;
  w.world().platform().screenHeight = 320;
  w.Step();
  EXPECT_TRUE(test_support::MatchesGolden(RenderFrame(w.world(), 480, 320), kGolden / "text_panel.png"));
}

TEST_F(TextPanelTest, CameraCanvasSitsAtItsPlaneBehindNearerObjects) {
  SceneObject& cameraObject = w.CreateObject("Camera");
  cameraObject.transform().SetPosition({0, 0, -10});
  Camera& camera = cameraObject.AddComponent<Camera>();
  camera.backgroundColor = Color::Black();
  Canvas& canvas = MakeCanvas(w);
  canvas.renderMode = RenderMode::ScreenSpaceCamera;
  canvas.worldCamera = Ref<Camera>(&camera);
  // With the camera at z = -10 this puts the canvas at z = -5, behind the cube centred at z = -8.
  canvas.planeDistance = 5;
  SceneObject& fill = MakeElement(w, "Fill", canvas.gameObject(), At(0, 0, 0, 0));
  // Replaces the empty rectangle given above, so the green image reaches the corners that are
  // sampled below.
  RectOf(fill)->StretchToParent();
  fill.AddComponent<Image>().color = {0, 1, 0, 1};
  // A red cube 2 units in front of the camera, in the middle: nearer than the plane.
  SceneObject& cube = CreatePrimitive(PrimitiveType::Cube);
  cube.transform().SetPosition({0, 0, -8});
  // An unlit shader keeps the red at exactly 255, 0, 0; shading would break the exact comparisons.
  auto red = std::make_shared<Material>("Unlit/Color");
  red->SetColor({1, 0, 0, 1});
  cube.GetComponent<MeshRenderer>()->SetSharedMaterial(red);
  w.Step();
  const RgbaImage image = RenderFrame(w.world(), 64, 64, 1);
  // Points at the four RGBA bytes of a pixel in the row-by-row image: (2, 2) starts at byte (2 *
  // 64 + 2) * 4 = 520.
  auto at = [&](int x, int y) {
    return &image.pixels[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4];
  };
  EXPECT_EQ(at(32, 32)[0], 255);  // the cube hides the canvas
  EXPECT_EQ(at(32, 32)[1], 0);
  EXPECT_EQ(at(2, 2)[1], 255);  // around it the canvas shows
  EXPECT_EQ(at(2, 2)[0], 0);
}

}  // namespace
