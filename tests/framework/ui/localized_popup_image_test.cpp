// What a player sees when a popup arrives during loading, drawn on Mesa's
// software renderer and compared with golden images: the loading panel (its
// localised title and its bar at a quarter) under a queued popup whose
// title, message and button labels are translated by the shipped language
// tables, in English and in Russian (Cyrillic through the shipped fonts).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_support.h"
#include "framework/core/application_manager.h"
#include "framework/scene/loading_display.h"
#include "framework/ui/localization.h"
#include "framework/ui/localized_text.h"
#include "framework/ui/popup.h"
#include "support/gl_test.h"
#include "support/golden_image.h"

namespace Quillon::UI {
namespace {

using engine::testing::At;
using engine::testing::MakeCanvas;
using engine::testing::MakeElement;
using ::testing::IsEmpty;

// Builds a small UI by hand in a headless world, steps it until a queued popup is up, and compares
// the rendered frame with a stored image. SetUp loads the language tables and registers them as
// keys; Draw sets the language, makes both panels, steps once so that they start, and only then
// shows the loading panel and the popup builder. The builder holds identifiers, not text, so the
// words in the picture come from the localisation components. Each test calls Draw first and then
// reads the popup pointer it left in the fixture.
const std::filesystem::path kGolden = std::filesystem::path(TEST_SOURCE_DIR) / "framework/ui/golden";
const std::string kContent = std::string(PROJECT_SOURCE_DIR) + "/content";

// A white texture of `size` pixels: a disc, or a rectangle rounded by
// `radius` (with borders of that size for slicing).
std::shared_ptr<engine::Sprite> ShapeSprite(int size, float radius) {
  auto texture = std::make_shared<engine::Texture2D>(size, size);
  texture->wrapMode = engine::TextureWrapMode::Clamp;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The nearest point of the inner rectangle to the pixel's centre gives the distance, and
      // alpha falls from 1 to 0 over the last pixel before the radius. With size 32 and radius 10,
      // pixel (0, 0) lies 13.4 from (10, 10) and gets 0, while pixel (0, 16) lies 9.5 from the
      // rectangle and gets 0.5. At a radius of half the size lo and hi meet and the shape is a
      // disc; a larger radius would put lo above hi, which std::clamp does not allow.
      const float lo = radius, hi = static_cast<float>(size) - radius;
      const float cx = std::clamp(x + 0.5f, lo, hi), cy = std::clamp(y + 0.5f, lo, hi);
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      texture->SetPixel(x, y, {1, 1, 1, std::clamp(radius - d, 0.f, 1.f)});
    }
  std::string error;
  auto sprite = engine::Sprite::Create(texture, error);
  // Slicing needs a middle to stretch: radius 10 in 32 pixels leaves 12, but a disc of radius 16
  // leaves none and gets no border.
  if (2 * radius < static_cast<float>(size)) sprite->SetBorder({radius, radius, radius, radius});
  return sprite;
}

class LocalizedPopupImageTest : public test_support::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    w.world().platform().dataPath = kContent;
    w.SetFrameDelta(0.05f);
    ASSERT_THAT(library.LoadFolder(kContent + "/resources/languages"), IsEmpty());
    // InitializeKeys takes Key pointers, and a vector of table pointers does not convert to that,
    // so they are copied one by one. The folder has to be loaded before this, since the tables are
    // looked up in the registry.
    std::vector<Key*> tables;
    for (Localization::Localization* table :
         w.world().Service<engine::AssetRegistry>().FindAll<Localization::Localization>())
      tables.push_back(table);
    Key::InitializeKeys(tables);
    ApplicationManager::Instance();
    SequenceManager::Instance();
  }

  engine::Image& AddImage(engine::SceneObject& parent, engine::Rect rect, engine::Color color,
                          std::shared_ptr<engine::Sprite> sprite = nullptr) {
    engine::SceneObject& o = MakeElement(w, "Image", parent, rect);
    engine::Image& image = o.AddComponent<engine::Image>();
    image.color = color;
    // The border decides between sliced and plain drawing, so it must be read before the next line
    // moves the sprite away.
    if (sprite && sprite->border() != engine::Vector4(0)) image.type = engine::Image::Type::Sliced;
    image.sprite = std::move(sprite);
    return image;
  }

  engine::Text& AddText(engine::SceneObject& parent, engine::Rect rect, const std::string& content, int size,
                        engine::Color color,
                        engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
    engine::SceneObject& o = MakeElement(w, "Text", parent, rect);
    engine::Text& text = o.AddComponent<engine::Text>();
    text.text = content;
    text.fontSize = size;
    text.color = color;
    text.alignment = alignment;
    return text;
  }

  // A text that shows the translation of a fixed identifier.
  void AddLabel(engine::SceneObject& parent, engine::Rect rect, const std::string& id, int size,
                engine::Color color) {
    engine::Text& text = AddText(parent, rect, "", size, color);
    text.gameObject().AddComponent<Localization::LocalizationDisplay>().key = id;
  }

  // The loading panel over the whole screen: a title and a bar.
  SceneUtility::LoadingDisplay& MakeLoadingPanel(engine::SceneObject& root) {
    engine::SceneObject& panel = AddImage(root, At(0, 0, 240, 160), {0.11f, 0.13f, 0.22f, 1}).gameObject();
    AddLabel(panel, At(20, 128, 200, 24), "loading.title", 14, {0.85f, 0.88f, 0.95f, 1});
    engine::SceneObject& bar = AddImage(panel, At(30, 9, 180, 8), {0.2f, 0.24f, 0.36f, 1}, pill).gameObject();
    engine::SceneObject& fill = AddImage(bar, At(0, 0, 0, 0), {0.35f, 0.75f, 0.95f, 1}, pill).gameObject();
    // The fill is created with no size, so its extent comes from its anchors: at a quarter, it
    // covers 45 of the bar's 180 units.
    engine::RectOf(fill)->anchorMax = {0, 1};  // the bar's height; the slider sets the width
    engine::Slider& slider = bar.AddComponent<engine::Slider>();
    slider.fillRect = engine::Ref<engine::RectTransform>(engine::RectOf(fill));
    SceneUtility::LoadingDisplay& display = panel.AddComponent<SceneUtility::LoadingDisplay>();
    display.showWithAnimation = false;
    display.displayBar = engine::Ref<engine::Slider>(&slider);
    return display;
  }

  // The popup panel: icon, title, message and a row of two buttons, each
  // text translating whatever identifier the popup writes into it.
  Popup& MakePopupPanel(engine::SceneObject& root) {
    // The panel spans 24 to 120 vertically, which leaves the loading bar (9 to 17) and the loading
    // title (128 to 152) in view around it.
    engine::SceneObject& panel =
        AddImage(root, At(28, 24, 184, 96), {0.97f, 0.96f, 0.93f, 1}, rounded).gameObject();
    // Inactive while the popup is added and its references are filled in, so that it does not
    // start half wired; it is activated again as the last step.
    panel.SetActive(false);
    Popup& popup = panel.AddComponent<Popup>();
    popup.popupType = "Notice";
    popup.showWithAnimation = false;
    popup.autoDeactivate = true;
    const engine::Color ink{0.16f, 0.18f, 0.28f, 1};
    popup.icon = engine::Ref<engine::Image>(&AddImage(panel, At(10, 62, 24, 24), {0.9f, 0.35f, 0.25f, 1}));
    engine::Text& title = AddText(panel, At(40, 64, 136, 20), "", 12, ink, engine::TextAnchor::MiddleLeft);
    engine::Text& message = AddText(panel, At(12, 30, 160, 28), "", 9, ink, engine::TextAnchor::UpperLeft);
    for (engine::Text* t : {&title, &message}) t->gameObject().AddComponent<Localization::LocalizedText>();
    popup.title = engine::Ref<engine::Text>(&title);
    popup.message = engine::Ref<engine::Text>(&message);
    engine::SceneObject& row = MakeElement(w, "Buttons", panel, At(0, 6, 184, 20));
    // Makes a face with a label of the same size over it. At x 14 and 100 with a width of 70, the
    // buttons leave 14 units at either end of the 184-wide row and 16 between them.
    auto button = [&](float x, const std::string& label, engine::Color color) {
      engine::Image& face = AddImage(row, At(x, 0, 70, 20), color, rounded);
      AddLabel(face.gameObject(), At(0, 0, 70, 20), label, 9, {1, 1, 1, 1});
      return engine::Ref<engine::Button>(&face.gameObject().AddComponent<engine::Button>());
    };
    popup.confirmButton = button(14, "common.ok", {0.25f, 0.6f, 0.4f, 1});
    popup.cancelButton = button(100, "common.cancel", {0.55f, 0.57f, 0.62f, 1});
    panel.SetActive(true);
    return popup;
  }

  // Draws the screen in `language` (the device's, nothing chosen).
  engine::RgbaImage Draw(const std::string& language) {
    w.world().platform().systemLanguage = language;
    // Twice the reference resolution in both directions, so the scaler doubles everything: a
    // message of size 9 is drawn at 18 pixels. RenderFrame below must be given the same size.
    w.world().platform().screenWidth = 480;
    w.world().platform().screenHeight = 320;
    w.CreateObject("Camera").AddComponent<engine::Camera>().backgroundColor = {0, 0, 0, 1};
    engine::Canvas& canvas = MakeCanvas(w);
    engine::CanvasScaler& scaler = canvas.gameObject().AddComponent<engine::CanvasScaler>();
    scaler.uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {240, 160};
    // Siblings draw in the order they are created, so the loading panel has to come before the
    // popup to lie under it.
    SceneUtility::LoadingDisplay& loading = MakeLoadingPanel(canvas.gameObject());
    popup = &MakePopupPanel(canvas.gameObject());
    w.Step();  // the panels start, hidden, listening

    // One task of four gives the quarter on the bar.
    loading.SetTotalTasks(4);
    loading.SetCompletedTasks(1);
    loading.Show();
    builder.popupType = "Notice";
    builder.title = "popup.not_enough_money";
    builder.message = "popup.error.message";
    builder.icon = ShapeSprite(32, 16);
    // This builder is made in code and not loaded as content, so it is registered as a key here,
    // before it is shown.
    Key::InitializeKeys(std::vector<Key*>{&builder});
    builder.Show();
    // The popup goes through the queue, so a few frames (0.15 s of world time) pass between Show
    // and the drawing.
    for (int i = 0; i < 3; ++i) w.Step();
    return RenderFrame(w.world(), 480, 320);
  }

  // Declared first because the library is built on this world; members are destroyed in reverse,
  // so the world outlives the library and the builder.
  engine::HeadlessWorld w;
  engine::ContentLibrary library{w.world()};
  std::shared_ptr<engine::Sprite> rounded = ShapeSprite(32, 10);
  std::shared_ptr<engine::Sprite> pill = ShapeSprite(16, 4);
  PopupBuilder builder{"NotEnoughMoney", 7100};
  // Null until Draw sets it; the panel object in the world owns the popup.
  Popup* popup = nullptr;
};

TEST_F(LocalizedPopupImageTest, EnglishMatchesGoldenImage) {
  const engine::RgbaImage image = Draw("English");
  // Checks the translated text on its own, so a wrong translation can be told from a drawing
  // difference.
  EXPECT_EQ(popup->title->text, "Not enough money");
  EXPECT_TRUE(test_support::MatchesGolden(image, kGolden / "localized_popup_english.png"));
}

TEST_F(LocalizedPopupImageTest, RussianMatchesGoldenImage) {
  const engine::RgbaImage image = Draw("Russian");
  EXPECT_EQ(popup->title->text, "Недостаточно денег");
  EXPECT_TRUE(test_support::MatchesGolden(image, kGolden / "localized_popup_russian.png"));
}

}  // namespace
}  // namespace Quillon::UI
