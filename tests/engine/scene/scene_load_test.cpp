/*
 * Loads and unloads small scenes in a headless world and checks what survives, which scene is
 * active and in what order callbacks and events come. SetUp registers the scenes and subscribes to
 * the scene events; component callbacks go to journal and scene events to events. Requests are
 * queued by the tests and take effect in a later Step, so most checks come in pairs around one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/recorder.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {
using ::testing::ElementsAre;
using testing::Journal;
using testing::Recorder;

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    h.AddScene("Menu", [this](Scene&) { SceneObject::Create("MenuRoot").AddComponent<Recorder>(&journal); });
    h.AddScene("Level",
               [this](Scene&) { SceneObject::Create("LevelRoot").AddComponent<Recorder>(&journal); });
    // Creates an object before it throws, so the test can tell whether a failed load takes back
    // what it had already built.
    h.AddScene("Broken", [](Scene&) {
      SceneObject::Create("Half");
      throw std::runtime_error("missing tile set");
    });
    h->scenes().sceneLoaded.Subscribe(
        [this](Scene& s, LoadSceneMode) { events.push_back("loaded " + s.GetName()); });
    h->scenes().sceneUnloaded.Subscribe([this](Scene& s) { events.push_back("unloaded " + s.GetName()); });
    // Dereferences the new scene without a check, so these tests must not reach a state where the
    // active scene becomes null.
    h->scenes().activeSceneChanged.Subscribe(
        [this](Scene*, Scene* s) { events.push_back("active " + s->GetName()); });
  }
  // Declared before h, so destroyed after it: the components and the subscribed handlers can still
  // write here while the world is torn down.
  Journal journal;
  std::vector<std::string> events;
  HeadlessWorld h{0.02f};
};

TEST_F(Scenes, SingleLoadReplacesScenesAndKeepsSurvivors) {
  SceneObject& keeper = h.CreateObject("Keeper");
  keeper.AddComponent<Recorder>(&journal);
  // Moves the object into the survivors scene, which a single load does not unload. That scene is
  // not part of sceneCount, which is 1 further down although Keeper is still alive.
  h->objects().DontDestroyOnLoad(keeper);
  h.CreateObject("Doomed");
  EXPECT_EQ(h->scenes().BuildIndexOf("Level"), 1);
  ASSERT_TRUE(h->scenes().LoadScene("Menu"));
  EXPECT_EQ(h->objects().Find("MenuRoot"), nullptr);  // takes effect at the next frame
  h.Step();
  EXPECT_EQ(h->scenes().GetActiveScene()->GetName(), "Menu");
  EXPECT_EQ(h->scenes().GetActiveScene()->buildIndex(), 0);
  EXPECT_NE(h->objects().Find("MenuRoot"), nullptr);
  EXPECT_EQ(h->objects().Find("Doomed"), nullptr);
  EXPECT_EQ(h->objects().Find("Keeper"), &keeper);
  EXPECT_EQ(keeper.scene(), &h->scenes().survivorsScene());
  EXPECT_THAT(events, ElementsAre("unloaded Untitled", "active Menu", "loaded Menu"));

  journal.clear();
  ASSERT_TRUE(h->scenes().LoadScene(1));
  h.Step();
  EXPECT_EQ(h->scenes().sceneCount(), 1u);
  EXPECT_EQ(h->objects().Find("MenuRoot"), nullptr);
  // The old scene is torn down before the new one wakes. Keeper has no Start here because it
  // started in the previous Step, and it updates ahead of LevelRoot.
  EXPECT_THAT(journal,
              ElementsAre("MenuRoot.OnDisable", "MenuRoot.OnDestroy", "LevelRoot.Awake", "LevelRoot.OnEnable",
                          "LevelRoot.Start", "Keeper.FixedUpdate", "LevelRoot.FixedUpdate", "Keeper.Update",
                          "LevelRoot.Update", "Keeper.LateUpdate", "LevelRoot.LateUpdate"));
}

TEST_F(Scenes, AdditiveLoadAsyncUnloadAndErrors) {
  h.LoadSceneNow("Menu");
  auto op = h->scenes().LoadSceneAsync("Level", LoadSceneMode::Additive);
  ASSERT_TRUE(op);
  // Holds the load just short of activation: however many frames pass, progress stays at 0.9 and
  // isDone false until the flag is set again.
  op->allowSceneActivation = false;
  h.Step(3);
  EXPECT_FALSE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  op->allowSceneActivation = true;
  h.Step();
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(h->scenes().sceneCount(), 2u);
  EXPECT_EQ(h->scenes().GetActiveScene()->GetName(), "Menu");  // additive loads leave the active scene
  EXPECT_NE(h->objects().Find("LevelRoot"), nullptr);

  Scene* menu = h->scenes().GetSceneByName("Menu");
  // Menu is the active scene here, so its unload must also hand the active role to Level, the one
  // scene left.
  auto unload = h->scenes().UnloadSceneAsync(*menu);
  ASSERT_TRUE(unload);
  EXPECT_FALSE(unload->isDone);
  h.Step();
  EXPECT_TRUE(unload->isDone);
  EXPECT_EQ(h->scenes().GetActiveScene()->GetName(), "Level");
  EXPECT_EQ(h->objects().Find("MenuRoot"), nullptr);

  EXPECT_FALSE(h->scenes().UnloadSceneAsync("Level"));
  EXPECT_TRUE(h.logs().Contains("Unloading the last loaded scene 'Level' is not supported"));
  EXPECT_FALSE(h->scenes().LoadScene("Nowhere"));
  EXPECT_TRUE(h.logs().Contains(
      "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings"));

  h->scenes().LoadScene("Broken", LoadSceneMode::Additive);
  h.Step();
  EXPECT_TRUE(h.logs().Contains("Scene 'Broken' failed to load: missing tile set"));
  EXPECT_EQ(h->scenes().GetSceneByName("Broken"), nullptr);
  EXPECT_EQ(h->objects().Find("Half"), nullptr);
  EXPECT_EQ(h->scenes().sceneCount(), 1u);
}

}  // namespace
}  // namespace engine
