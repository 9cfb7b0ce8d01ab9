// Popups: builders queued by priority, one at a time; panels of a type
// showing only what the data provides, and closing through their buttons.
#include "framework/ui/popup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../core/key_test_support.h"
#include "engine/content/content_library.h"
#include "engine/render/png_file.h"
#include "framework/core/application_manager.h"
#include "support/temp_dir.h"

namespace Quillon::UI {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Drives popups from both ends: builders call Show and are queued by the SequenceManager, and
// panels whose popupType matches display the current one until a button or Hide closes it. The
// fixture registers three builders of one type, and MakePanel builds a panel that has already
// started and is listening, so tests make the panel before they show anything. The manager's queue
// is the state the builders and panels share, and time passes only when a test steps the world.
// The PopupContent tests work without the fixture and load builders from JSON documents instead.
class PopupTest : public KeyTest {
 protected:
  PopupTest() {
    world.SetFrameDelta(0.05f);
    ApplicationManager::Instance();
    SequenceManager::Instance();
    for (PopupBuilder* b : {&first, &low, &high}) b->popupType = "Notice";
    // The other two keep the default priority, so only this one can overtake.
    high.priority = 3;
    Register(first, low, high);
  }

  // Plain pointers into objects the world owns. Both buttons are children of row, so switching row
  // off takes them away together.
  struct Panel {
    Popup* popup;
    engine::Text* title;
    engine::Text* message;
    engine::Button* confirm;
    engine::Button* cancel;
    engine::SceneObject* row;
    engine::SceneObject* content;
  };
  Panel MakePanel(const std::string& name) {
    engine::SceneObject& root = world.CreateObject(name);
    // Keeps the popup from starting before its type and references are set; the activation at the
    // end, followed by a step, starts it fully wired.
    root.SetActive(false);
    auto child = [&](const std::string& n, engine::SceneObject& parent) -> engine::SceneObject& {
      engine::SceneObject& o = world.CreateObject(n);
      o.SetParent(&parent, false);
      return o;
    };
    Panel p;
    p.popup = &root.AddComponent<Popup>();
    p.popup->popupType = "Notice";
    p.popup->showWithAnimation = false;
    p.popup->autoDeactivate = true;
    // Two frames of 0.05 s; the tests wait 0.3 s after closing, which also leaves time for the
    // next popup to appear.
    p.popup->deactivateDelay = 0.1f;
    p.title = &child("Title", root).AddComponent<engine::Text>();
    p.message = &child("Message", root).AddComponent<engine::Text>();
    p.row = &child("Buttons", root);
    p.confirm = &child("Confirm", *p.row).AddComponent<engine::Button>();
    p.cancel = &child("Cancel", *p.row).AddComponent<engine::Button>();
    p.content = &child("Extra", root);
    p.popup->title = engine::Ref<engine::Text>(p.title);
    p.popup->message = engine::Ref<engine::Text>(p.message);
    p.popup->confirmButton = engine::Ref<engine::Button>(p.confirm);
    p.popup->cancelButton = engine::Ref<engine::Button>(p.cancel);
    p.popup->additionalContentParent = engine::Ref<engine::SceneObject>(p.content);
    root.SetActive(true);
    world.Step();  // started: hidden, listening
    return p;
  }
  // Sums up a panel in one string: "-" when the panel is off, "(untitled)" when it is on but its
  // title object is off. The panel is checked first because its title may still hold the last
  // popup's text.
  std::string Shown(const Panel& p) {
    if (!p.popup->gameObject().activeSelf()) return "-";
    return p.title->gameObject().activeSelf() ? p.title->text : "(untitled)";
  }

  PopupBuilder first{"First", 500};
  PopupBuilder low{"Low", 501};
  PopupBuilder high{"High", 502};
};

TEST_F(PopupTest, QueuedPopupsShowOneAtATimeByPriority) {
  Panel panel = MakePanel("Panel");
  first.title = "First";
  low.title = "Low";
  high.title = "High";
  first.Show();
  world.Step();
  EXPECT_EQ(Shown(panel), "First");
  low.Show();
  high.Show();  // queued while First shows
  // High has the greater priority, yet it does not push out a popup that is already showing.
  world.Step(3);
  EXPECT_EQ(Shown(panel), "First");
  std::vector<std::string> order;
  // Each turn notes what is showing before closing it, so the list records First, then High by
  // priority, then Low, and the third close leaves the panel off.
  for (int i = 0; i < 3; ++i) {
    order.push_back(Shown(panel));
    panel.confirm->onClick.Invoke();  // hides, then the confirm reaction
    world.StepSeconds(0.3);
  }
  EXPECT_THAT(order, ElementsAre("First", "High", "Low"));
  EXPECT_EQ(Shown(panel), "-");
  EXPECT_TRUE(SequenceManager::Instance()->queue.empty());
}

TEST_F(PopupTest, APanelShowsOnlyWhatTheDataProvides) {
  Panel panel = MakePanel("Panel");
  // An empty title switches its object off. The message is left alone, so the builder's default
  // text appears, and with both buttons refused the whole row goes.
  first.title = "";
  first.showConfirm = false;
  first.showCancel = false;
  first.Show();
  world.Step();
  EXPECT_TRUE(panel.popup->gameObject().activeSelf());
  EXPECT_FALSE(panel.title->gameObject().activeSelf());
  EXPECT_TRUE(panel.message->gameObject().activeSelf());
  EXPECT_EQ(panel.message->text, "Relevant user information goes here");
  EXPECT_FALSE(panel.row->activeSelf());
  low.Hide();  // not the one shown: nothing
  world.StepSeconds(0.3);
  EXPECT_TRUE(panel.popup->gameObject().activeSelf());
  first.Hide();
  world.StepSeconds(0.3);
  EXPECT_FALSE(panel.popup->gameObject().activeSelf());
  EXPECT_TRUE(first.PopupHidden());
  // By now the popup is hidden, and completing it throws, whereas the stray low.Hide() above was
  // quietly ignored.
  EXPECT_THROW(first.Complete(), std::logic_error);
}

TEST_F(PopupTest, TwoPanelsOfATypeShowTheSamePopupAndTheFirstToCloseMovesTheQueueOn) {
  Panel a = MakePanel("A");
  Panel b = MakePanel("B");
  first.title = "First";
  low.title = "Low";
  first.Show();
  low.Show();
  world.Step();
  EXPECT_EQ(Shown(a), "First");
  EXPECT_EQ(Shown(b), "First");
  // Only panel A is clicked, yet B moves on to Low as well: closing one panel ends the popup for
  // both.
  a.cancel->onClick.Invoke();
  world.StepSeconds(0.3);
  EXPECT_EQ(Shown(a), "Low");
  EXPECT_EQ(Shown(b), "Low");
}

TEST_F(PopupTest, ExtraContentIsAFreshCopyEachTime) {
  Panel panel = MakePanel("Panel");
  engine::SceneObject& badge = world->objects().CreateTemplate("Badge");
  first.additionalContent = engine::Ref<engine::SceneObject>(&badge);
  // The second round shows that the template survives the first and that no old copy is left,
  // since a leftover would make the count 2.
  for (int round = 0; round < 2; ++round) {
    first.Show();
    world.Step();
    ASSERT_EQ(panel.content->childCount(), 1u) << round;
    EXPECT_TRUE(panel.content->activeSelf());
    panel.confirm->onClick.Invoke();
    world.StepSeconds(0.3);
    world.Step();  // the copy goes at the end of the frame it was let go
    EXPECT_EQ(panel.content->childCount(), 0u) << round;
  }
}

TEST(PopupContent, ABuilderWithoutAPanelTypeFailsItsDocument) {
  engine::HeadlessWorld h;
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  // The document gives an id and a title but no popupType. Load reports this as a returned error
  // that names the field's path.
  auto errors = library.Load({{"popup.json", R"({ "kind": "asset", "type": "Quillon::UI::PopupBuilder",
    "name": "NoMoney", "fields": { "id": 77, "title": "popup.not_enough_money" } })"}});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0].ToString(), HasSubstr("fields.popupType"));
}

TEST(PopupContent, AnAuthoredIconIsASpriteAssetThePanelShows) {
  test_support::TempDir dir("popup");
  std::string error;
  // 64 bytes are 4 x 4 pixels of four channels.
  ASSERT_TRUE(
      engine::WritePng(dir / "coin.png", engine::RgbaImage{4, 4, std::vector<uint8_t>(64, 200)}, error));
  engine::HeadlessWorld h;
  // The sprite's file name is relative, so the data path must point at the temporary folder before
  // Load.
  h->platform().dataPath = dir.Path().string();
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  ASSERT_THAT(library.Load({{"coin.json", R"({ "kind": "asset", "type": "engine::Sprite", "name": "Coin",
    "fields": { "file": "coin.png" } })"},
                            {"popup.json", R"({ "kind": "asset", "type": "Quillon::UI::PopupBuilder",
    "name": "NoMoney", "fields": { "id": 77, "popupType": "Notice", "icon": { "asset": "Coin" } } })"}}),
              ::testing::IsEmpty());
  auto* builder = assets.Find<PopupBuilder>("NoMoney");
  ASSERT_TRUE(builder && builder->Icon());
  // The same object as in the registry, not a copy: the document's "asset" reference is resolved
  // by name.
  EXPECT_EQ(builder->Icon().get(), assets.Find<engine::Sprite>("Coin"));

  engine::SceneObject& panel = h.CreateObject("Panel");
  Popup& popup = panel.AddComponent<Popup>();
  engine::SceneObject& iconObject = h.CreateObject("Icon");
  iconObject.SetParent(&panel, false);
  popup.icon = engine::Ref<engine::Image>(&iconObject.AddComponent<engine::Image>());
  // Called directly on the panel, without the queue or a step, so the icon must be set by the time
  // Show returns. Only the icon is wired here; the title, message and buttons are left unset.
  popup.Show(*builder);
  EXPECT_TRUE(iconObject.activeSelf());
  EXPECT_EQ(popup.icon->sprite.get(), builder->Icon().get());
}

}  // namespace
}  // namespace Quillon::UI
