#pragma once
// The game's screens in a headless world: a phone-sized screen, the screens
// over practice runs (level 0 steered by the automatic input, the others by
// the player's), and taps on the screens' buttons where they are drawn.
#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"
#include "engine/ui/rect_transform.h"
#include "game/run/player_movement.h"
#include "game/run/scroll_map_generator.h"
#include "game/run/scroll_tile.h"
#include "game/screens/game_screens.h"
#include "game/screens/practice_runs.h"
#include "game/screens/run_screens.h"
#include "game/screens/run_view.h"
#include "game/screens/screen_ui.h"

namespace bouncer::testing {

// Level 0 plays itself (and wins); the others wait for the player.
inline RunSource FirstLevelAutomatic() {
  RunSource automatic = PracticeRuns(true);
  RunSource player = PracticeRuns(false);
  RunSource source = player;
  source.make = [automatic, player](int level) {
    return level == 0 ? automatic.make(level) : player.make(level);
  };
  return source;
}

struct ScreensFixture {
  engine::HeadlessWorld h;
  RunScreens* screens = nullptr;
  RunView* view = nullptr;

  explicit ScreensFixture(RunSource source = FirstLevelAutomatic(), int level = 0,
                          engine::Vector2 screen = kScreenReference) {
    SetUp(screen);
    Build(std::move(source), level);
  }
  // A world set up without the screens yet: Build them once the source can be made.
  struct Later {};
  explicit ScreensFixture(Later, engine::Vector2 screen = kScreenReference) { SetUp(screen); }

  void SetUp(engine::Vector2 screen) {
    h->platform().screenWidth = static_cast<int>(screen.x);
    h->platform().screenHeight = static_cast<int>(screen.y);
    h->platform().dataPath = std::string(PROJECT_SOURCE_DIR) + "/content";  // fonts and levels
    h->Service<engine::RandomService>().Seed(7);
  }
  void Build(RunSource source, int level) {
    engine::SceneObject& game = BuildGameScreens(std::move(source), level);
    screens = game.GetComponent<RunScreens>();
    view = game.GetComponent<RunView>();
    h.Step();
  }

  // The centre of a named element of the screens, in screen pixels.
  engine::Vector2 CentreOf(const std::string& name) {
    engine::SceneObject* found = nullptr;
    screens->gameObject().ForEachInHierarchy([&](engine::SceneObject& o) {
      if (!found && o.GetName() == name && o.activeInHierarchy()) found = &o;
    });
    EXPECT_NE(found, nullptr) << name << " is not shown";
    if (!found) return {0, 0};
    const engine::Rect r = found->GetComponent<engine::RectTransform>()->ScreenRect();
    return (r.min + r.max) * 0.5f;
  }

  bool PlayUntilEnd(int maxFrames = 60 * 90) {
    return h.StepUntil([this] { return screens->stage() == RunStage::Ended; }, maxFrames);
  }
  void WaitForEndScreen() {
    ASSERT_TRUE(h.StepUntil([this] { return screens->EndScreenShown(); }, 120));
  }
  // Taps the button and lets the screens make the new run.
  void Press(const std::string& button) {
    h.Tap(CentreOf(button));
    h.Step();
  }
};

}  // namespace bouncer::testing
