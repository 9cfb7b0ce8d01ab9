/*
 * Loads JSON documents through a content library into a headless world and checks the assets,
 * templates and scenes that come out. The fixture gives each test its own world, asset registry
 * and library, and results are read back through all three. The tests that load the data folder
 * first require an empty error list, because their later lookups rely on everything in it having
 * loaded. The batch test does the reverse: it expects errors and checks what they leave
 * registered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/reflect/test_types.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {
using ::testing::ElementsAre;
using testing::Gadget;
using ::testing::IsEmpty;
using testing::LoudGadget;
using testing::Settings;

const std::string kPlay = std::string(TEST_SOURCE_DIR) + "/engine/content/data/play";

// Turns errors into plain strings, in the order they were reported, so a matcher compares the full
// text and a mismatch prints readably.
std::vector<std::string> Texts(const std::vector<ContentError>& errors) {
  std::vector<std::string> out;
  for (const ContentError& e : errors) out.push_back(e.ToString());
  return out;
}

class ContentLoad : public ::testing::Test {
 protected:
  HeadlessWorld h;
  AssetRegistry assets;
  // Built from the world and the registry, so it has to be declared after them; members are also
  // destroyed in reverse, which ends the library first.
  ContentLibrary library{h.world(), assets};
};

TEST_F(ContentLoad, AssetsReferToEachOtherByNameAndKeyAcrossDocuments) {
  ASSERT_THAT(Texts(library.LoadFolder(kPlay)), IsEmpty());
  Settings* fast = assets.Find<Settings>("Fast");
  Settings* slow = assets.Find<Settings>("Slow");
  ASSERT_TRUE(fast && slow);
  EXPECT_EQ(fast->speed, 4.5f);
  // The two assets point at each other, so no loading order could have both targets ready
  // beforehand.
  EXPECT_EQ(fast->fallback.get(), slow);
  EXPECT_EQ(slow->fallback.get(), fast);  // by key id, a cycle
  EXPECT_EQ(assets.FindByKeyId(101), fast);
  EXPECT_EQ(fast->prefab.get(), library.FindTemplate("Coin"));
  // One awake each, although each asset is also reached through the other's fallback reference.
  EXPECT_EQ(fast->awakeCount, 1);
  EXPECT_EQ(slow->awakeCount, 1);
}

TEST_F(ContentLoad, TemplateLoadsAsAnInactiveHierarchyOutsideEveryScene) {
  ASSERT_THAT(Texts(library.LoadFolder(kPlay)), IsEmpty());
  SceneObject* coin = library.FindTemplate("Coin");
  ASSERT_NE(coin, nullptr);
  EXPECT_TRUE(h->objects().IsTemplate(*coin));
  EXPECT_FALSE(coin->activeInHierarchy());
  // A lookup by name in the world does not see the template, so it cannot be mistaken for a
  // spawned coin.
  EXPECT_EQ(h->objects().Find("Coin"), nullptr);
  EXPECT_EQ(coin->tag(), "Pickup");
  EXPECT_EQ(coin->layer(), Layers::UI);
  EXPECT_EQ(coin->transform().localPosition(), Vector3(0, 1, 0));
  EXPECT_NEAR(coin->transform().localEulerAngles().y, 90, 1e-3);
  EXPECT_EQ(coin->transform().localScale(), Vector3(2));
  SceneObject* sparkle = coin->FindChild("Sparkle");
  ASSERT_NE(sparkle, nullptr);
  // This reads the child's own switch, so it tests the authored value and not merely the effect of
  // an inactive parent.
  EXPECT_FALSE(sparkle->activeSelf());
  EXPECT_FALSE(sparkle->GetComponent<Gadget>()->enabled());
  EXPECT_EQ(coin->GetComponent<Gadget>()->peer.get(), sparkle->GetComponent<Gadget>());
}

TEST_F(ContentLoad, SceneFromJsonLoadsAndItsReactionsRunAsAuthored) {
  ASSERT_THAT(Texts(library.LoadFolder(kPlay)), IsEmpty());
  ASSERT_TRUE(library.HasScene("Level"));
  h.LoadSceneNow("Level");
  ASSERT_NE(h->scenes().GetActiveScene(), nullptr);
  EXPECT_EQ(h->scenes().GetActiveScene()->GetName(), "Level");
  EXPECT_EQ(h->scenes().GetActiveScene()->rootCount(), 3u);  // the holder is not in the scene

  SceneObject* spawnerObject = h->objects().Find("Spawner");
  SceneObject* board = h->objects().Find("Board");
  SceneObject* button = h->objects().Find("Button");
  ASSERT_TRUE(spawnerObject && board && button);
  Gadget& spawner = *spawnerObject->GetComponent<Gadget>();
  LoudGadget& score = *board->FindChild("Score")->GetComponent<LoudGadget>();

  // Every kind of value, and references across the scene's roots pointing
  // into the scene, not at the document's stored copy.
  EXPECT_EQ(spawner.target.get(), library.FindTemplate("Coin"));
  EXPECT_EQ(spawner.settings.get(), assets.Find("Fast"));
  EXPECT_EQ(spawner.key.id, 102);
  // The peer is a component on a child of another root, so the reference crosses both objects and
  // hierarchies.
  EXPECT_EQ(spawner.peer.get(), &score);
  EXPECT_TRUE(spawner.flag);
  EXPECT_EQ(spawner.count, -3);
  EXPECT_EQ(spawner.speed, 2.5f);
  EXPECT_EQ(spawner.precise, 0.25);
  EXPECT_EQ(spawner.v4, Vector4(1, 2, 3, 4));
  EXPECT_EQ(spawner.i3, Vector3Int(5, 6, 7));
  EXPECT_EQ(spawner.rotation, Quaternion(1, 0, 0, 0));
  EXPECT_EQ(spawner.tint, (Color{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(spawner.curve.Evaluate(1), 2);
  EXPECT_EQ(spawner.curve.postWrapMode, WrapMode::Loop);
  EXPECT_THAT(spawner.numbers, ElementsAre(1, 2, 3));
  ASSERT_EQ(spawner.targets.size(), 2u);
  EXPECT_EQ(spawner.targets[0].get(), board);
  // An empty entry keeps its place in the list: the size is still 2 and only the second reference
  // is null.
  EXPECT_FALSE(spawner.targets[1]);
  EXPECT_EQ(spawner.mood, testing::Mood::Angry);
  EXPECT_EQ(spawner.stats.rank, "gold");
  ASSERT_EQ(spawner.history.size(), 2u);
  EXPECT_EQ(spawner.history[1].ratio, 0.25f);

  // The button's reactions: spawn a coin, add to the score, shout, hide the
  // board, aim the spawner at the button.
  h.Step();
  button->GetComponent<Gadget>()->Fire();
  // Calls are recorded per object, so the two lists prove the order within the spawner and within
  // the score, but not the order between them.
  EXPECT_THAT(spawner.calls, ElementsAre("Spawn", "Aim(Button)"));
  EXPECT_THAT(score.calls, ElementsAre("Add(5)", "Shout"));
  EXPECT_FALSE(board->activeSelf());
  SceneObject* coin = h->objects().Find("Coin(Clone)");
  ASSERT_NE(coin, nullptr);
  // The copy is active although the template it came from is not.
  EXPECT_TRUE(coin->activeInHierarchy());
  EXPECT_EQ(coin->scene(), h->scenes().GetActiveScene());

  // The copy's references point into the copy; its asset references stay.
  Gadget& coinGadget = *coin->GetComponent<Gadget>();
  Gadget& copySparkle = *coin->FindChild("Sparkle")->GetComponent<Gadget>();
  EXPECT_EQ(coinGadget.peer.get(), &copySparkle);
  EXPECT_EQ(coinGadget.settings.get(), assets.Find("Slow"));
  coinGadget.Fire();
  EXPECT_EQ(copySparkle.count, 11);
  // Firing the copy's reaction raised its own sparkle from 10 to 11. The template still reads 10,
  // so the reaction was redirected to the copy along with the peer reference.
  EXPECT_EQ(library.FindTemplate("Coin")->FindChild("Sparkle")->GetComponent<Gadget>()->count, 10);
}

TEST_F(ContentLoad, SceneLoadsAgainFromItsDocument) {
  ASSERT_THAT(Texts(library.LoadFolder(kPlay)), IsEmpty());
  h.LoadSceneNow("Level");
  // Changes the live scene only. If loading handed out the stored objects themselves, the second
  // load would show 99 and not the authored -3.
  h->objects().Find("Spawner")->GetComponent<Gadget>()->count = 99;
  h.LoadSceneNow("Level");
  EXPECT_EQ(h->objects().Find("Spawner")->GetComponent<Gadget>()->count, -3);
}

// Documents that fail leave nothing behind, and documents that refer to them
// fail too; the rest of the batch loads.
TEST_F(ContentLoad, FailedDocumentsLeaveNothingRegistered) {
  // Counted after the fixture has built its world, so the difference at the end comes from the
  // load alone.
  const size_t objectsBefore = LiveObjectCount();
  // The failures form a chain: Broken has a bad value of its own, User refers to Broken, and Uses
  // refers to User. Good depends on none of them and shows that the batch carries on.
  const std::vector<ContentSource> sources = {
      {"good.json", R"({"kind": "asset", "type": "Settings", "name": "Good", "fields": {"speed": 2}})"},
      {"bad-template.json", R"({"kind": "template", "root": {"name": "Broken", "children": [
          {"name": "Child", "components": [{"type": "Gadget", "fields": {"speed": "fast"}}]}]}})"},
      {"user.json",
       R"({"kind": "asset", "type": "Settings", "name": "User", "fields": {"prefab": {"template": "Broken"}}})"},
      {"scene.json", R"({"kind": "scene", "name": "Uses", "objects": [
          {"name": "A", "components": [{"type": "Gadget", "fields": {"settings": {"asset": "User"}}}]}]})"},
  };
  // One message per failed document, in source order. A dependent names the document it refers to
  // directly, so the scene blames user.json and not bad-template.json, where the chain began.
  EXPECT_THAT(
      Texts(library.Load(sources)),
      ElementsAre(
          "bad-template.json: root.children[0].components[0].fields.speed: field 'speed' of Gadget "
          "expects a finite 32-bit float, got \"fast\"",
          "user.json: fields.prefab.template: field 'prefab' of Settings refers to template 'Broken', "
          "which did not load (bad-template.json)",
          "scene.json: objects[0].components[0].fields.settings.asset: field 'settings' of Gadget "
          "refers to asset 'User', which did not load (user.json)"));
  EXPECT_NE(assets.Find("Good"), nullptr);
  EXPECT_EQ(assets.Find("User"), nullptr);
  EXPECT_EQ(assets.size(), 1u);
  EXPECT_EQ(library.FindTemplate("Broken"), nullptr);
  EXPECT_FALSE(library.HasScene("Uses"));
  EXPECT_EQ(h->scenes().BuildIndexOf("Uses"), -1);
  // The bad field sits on a child of Broken, so any object created before the error and not
  // destroyed again would raise this count.
  EXPECT_EQ(LiveObjectCount(), objectsBefore + 1);  // the good asset only
}

}  // namespace
}  // namespace engine
