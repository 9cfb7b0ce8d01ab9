// Scene control: delayed loads and their loading task, restarts, the scene
// registry kept by builders, scene filters, and the loading display.
#include "framework/scene/scene_controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"
#include "engine/time/time.h"
#include "engine/ui/slider.h"
#include "framework/core/application_manager.h"
#include "framework/scene/loading_display.h"
#include "framework/scene/scene_builder.h"
#include "framework/scene/scene_components.h"

namespace Quillon::SceneUtility {
namespace {
using ::testing::ElementsAre;

// Runs scene requests against six small scenes, starting from Menu, with frames of 0.1 s. Each
// scene's root carries a SceneBuilder; Level also records how often it was built and what
// LastSceneRestarted answered at that moment, so tests can tell what a new scene sees while it is
// being created.
class SceneControlsTest : public ::testing::Test {
 protected:
  SceneControlsTest() {
    ApplicationManager::Instance();
    // Scenes whose root carries a builder of that name and the given companions.
    for (const char* name : {"Menu", "Level", "A", "B", "C", "Hud"})
      h.AddScene(name, [this, name = std::string(name)](engine::Scene&) {
        auto& builder = engine::SceneObject::Create(name + "Root").AddComponent<SceneBuilder>();
        builder.sceneName = name;
        // The companions are looked up when the scene is built, not when it is registered here, so
        // a test can still fill the map before it loads the scene.
        auto it = companions.find(name);
        if (it != companions.end())
          for (const std::string& companion : it->second) builder.additiveScenes.push_back({{}, companion});
        if (name == "Level") {
          auto& events = engine::SceneObject::Create("Events").AddComponent<SceneEvents>();
          (void)events;
          ++levelBuilds;
          restartedAtCreation.push_back(SceneControls::LastSceneRestarted());
        }
      });
    // Menu is loaded before the subscriptions are made, so its own start is not counted.
    h.LoadSceneNow("Menu");
    starts = 0;
    SceneControls::onSceneStart().Subscribe([this] { ++starts; });
    SceneControls::onSceneRestart().Subscribe([this] { ++restarts; });
    SceneControls::onSceneLoad().Subscribe([this] { ++loads; });
  }
  std::string Active() { return h->scenes().GetActiveScene()->GetName(); }

  engine::HeadlessWorld h{0.1f};
  SceneControls controls;
  std::map<std::string, std::vector<std::string>> companions;
  int starts = 0, restarts = 0, loads = 0, levelBuilds = 0;
  std::vector<bool> restartedAtCreation;
};

TEST_F(SceneControlsTest, ASecondRequestWithinTheDelayReplacesTheFirstAndItsTask) {
  engine::SceneObject& panel = h.CreateObject("Loading");
  h->objects().DontDestroyOnLoad(panel);
  auto& display = panel.AddComponent<LoadingDisplay>();
  display.showWithAnimation = false;
  display.autoDeactivate = true;  // no hide animation to wait for
  display.deactivateDelay = 0;
  display.realtimeWaits = true;
  engine::Time::SetTimeScale(0);  // real time drives both waits

  controls.LoadScene("C");
  EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 1);
  h.Step(2);
  controls.LoadScene("Level");
  EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 1);  // the first request's task was withdrawn
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(panel.activeSelf());
  h.Step(4);  // 0.4 s after the second request: not yet
  // Had the first request survived, C would have loaded about 0.5 s after it, that is 0.3 s into
  // the second wait. Menu still being active 0.4 s into that wait shows that the old load was
  // dropped.
  EXPECT_EQ(Active(), "Menu");
  h.Step(2);
  EXPECT_EQ(Active(), "Level");
  EXPECT_FALSE(SceneControls::IsLoaded("C"));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 0);
  h.Step(4);
  EXPECT_TRUE(panel.activeSelf());  // hides 0.5 s after the last task ...
  h.Step(2);
  EXPECT_FALSE(panel.activeSelf());  // ... in real time, under time scale 0
}

TEST_F(SceneControlsTest, ARestartRaisesOnlyTheRestartAndTheNewSceneKnowsIt) {
  controls.Load("Level", engine::LoadSceneMode::Single);
  h.Step();
  EXPECT_EQ(starts, 1);
  controls.RestartScene();
  h.StepSeconds(0.7);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(levelBuilds, 2);
  // The first build saw no restart and the second did, so the flag has to be set before the new
  // scene's objects are created, not after the load.
  EXPECT_THAT(restartedAtCreation, ElementsAre(false, true));
  EXPECT_TRUE(SceneControls::LastSceneRestarted());
}

TEST_F(SceneControlsTest, CompanionsLoadOnceAndUnloadKeepsOnlyTheBuildersOwn) {
  companions["Level"] = {"A", "B"};
  controls.Load("A", engine::LoadSceneMode::Additive);
  controls.Load("C", engine::LoadSceneMode::Additive);
  h.Step();
  controls.Load("Level", engine::LoadSceneMode::Additive);
  h.Step(2);
  // A is already loaded when Level asks for it, so only B is added, and each name appears once, in
  // the order of loading.
  EXPECT_THAT(SceneControls::LoadedSceneNames(), ElementsAre("Menu", "A", "C", "Level", "B"));
  SceneBuilder* level = nullptr;
  for (SceneBuilder* b : SceneControls::LoadedScenes())
    if (b->sceneName == "Level") level = b;
  ASSERT_NE(level, nullptr);
  SceneControls::Unload(*level);
  // The registry changes inside the Unload call, while the scenes themselves are checked two
  // frames later. Menu and C go because they are neither Level nor its companions; A stays
  // although it was loaded before Level.
  EXPECT_THAT(SceneControls::LoadedSceneNames(), ElementsAre("A", "Level", "B"));
  h.Step(2);
  EXPECT_EQ(h->scenes().GetSceneByName("C"), nullptr);
  EXPECT_NE(h->scenes().GetSceneByName("A"), nullptr);
}

TEST_F(SceneControlsTest, AFilterReactivatesItsObjectWhenItsSceneRegisters) {
  engine::SceneObject& hudOnly = h.CreateObject("HudOnly");
  h->objects().DontDestroyOnLoad(hudOnly);
  auto& filter = hudOnly.AddComponent<SceneFilter>();
  filter.filter.push_back({{}, "Hud"});
  // No Hud is loaded yet, so the filter switches its own object off. From then on the object
  // depends on the registration of that scene to bring it back.
  h.Step();
  EXPECT_FALSE(hudOnly.activeSelf());
  controls.Load("Hud", engine::LoadSceneMode::Additive);
  h.Step();
  EXPECT_TRUE(hudOnly.activeSelf());
}

TEST_F(SceneControlsTest, AShownLoadingDisplayReportsItsOwnProgressAndHidesAfterItsDelay) {
  engine::SceneObject& panel = h.CreateObject("Loading");
  auto& display = panel.AddComponent<LoadingDisplay>();
  display.showWithAnimation = false;
  display.autoDeactivate = true;  // no hide animation to wait for
  display.deactivateDelay = 0;
  display.realtimeWaits = true;
  engine::SceneObject& barObject = h.CreateObject("Bar");
  barObject.SetParent(&panel, false);
  auto& bar = barObject.AddComponent<engine::Slider>();
  display.displayBar = engine::Ref<engine::Slider>(&bar);
  h.Step();
  EXPECT_FALSE(panel.activeSelf());
  // The counts are set by hand, with no observed task behind them: 1 of 4 gives the bar 0.25.
  display.totalTasks = 4;
  display.completedTasks = 1;
  display.Show();
  h.Step();
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_FLOAT_EQ(bar.value(), 0.25f);
  display.Hide();
  // The panel is still up 0.4 s after Hide and gone by 0.6 s, so a wait remains even with
  // deactivateDelay at 0.
  h.Step(4);
  EXPECT_TRUE(panel.activeSelf());
  h.Step(2);
  EXPECT_FALSE(panel.activeSelf());
  h.logs().Clear();
  SceneControls::LogScenes();
  EXPECT_THAT(h.logs().Messages(), ElementsAre("Loaded Scenes:\nMenu\n"));
}

}  // namespace
}  // namespace Quillon::SceneUtility
