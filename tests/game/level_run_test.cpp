// Runs of the shipped theme's levels, loaded from content as the game loads them.
#include "game/run/level_run.h"

#include <gtest/gtest.h>

#include "engine/core/random_source.h"
#include "engine/testing/headless_world.h"
#include "framework/core/asset_manager.h"
#include "game/run/player_autoplay.h"
#include "game/run/player_movement.h"
#include "game/run/scroll_map.h"
#include "game/run/scroll_theme.h"

namespace {

constexpr int kMaxFrames = 20000;

// A headless world with the shipped resources loaded.
struct Shipped {
  Shipped() {
    h->platform().dataPath = std::string(PROJECT_SOURCE_DIR) + "/content";
    Quillon::AssetManager::Initialize();
    std::string error;
    theme = LoadShippedTheme(error);
  }
  engine::HeadlessWorld h;
  ScrollTheme* theme = nullptr;
};

// Opens, touches once, and steps until the run ends.
AutoplayOutcome Play(engine::HeadlessWorld& h, AutoplayRun& run) {
  run.Open();
  h.Step();
  run.Start();
  for (int i = 0; i < kMaxFrames; ++i) {
    h.Step();
    if (run.AfterFrame()) break;
  }
  return run.Outcome();
}

class LevelRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(theme, nullptr); }
  Shipped shipped;
  engine::HeadlessWorld& h = shipped.h;
  ScrollTheme* theme = shipped.theme;
};

TEST_F(LevelRunTest, TheShippedThemeHasTenLevelsThatLoad) {
  ASSERT_EQ(theme->levels.size(), 10u);
  for (const auto& level : theme->levels) {
    ASSERT_TRUE(level);
    EXPECT_GT(level->Size(), 20) << level->GetName();
  }
}

TEST_F(LevelRunTest, TheAutomaticInputWinsTheFirstLevel) {
  h->Service<engine::RandomService>().Seed(1);
  AutoplayRun run(h.world(), *theme, {.level = 0});
  EXPECT_EQ(run.LevelName(), theme->levels[0]->GetName());
  const AutoplayOutcome o = Play(h, run);
  EXPECT_EQ(o.outcome, "won");
  EXPECT_GT(o.landings, 10);
}

TEST_F(LevelRunTest, ALevelOutOfRangeOrAMissingCharacterIsRefused) {
  EXPECT_THROW(AutoplayRun(h.world(), *theme, {.level = 10}), std::invalid_argument);
  EXPECT_THROW(AutoplayRun(h.world(), *theme, {.level = 0, .character = "Nobody"}), std::invalid_argument);
}

TEST_F(LevelRunTest, ARecordedRunPlaysBackTheSameInANewWorld) {
  PlayerReplay recorded;
  AutoplayOutcome first;
  {
    h->Service<engine::RandomService>().Seed(3);
    AutoplayRun run(h.world(), *theme, {.level = 1});
    first = Play(h, run);
    recorded = run.Recording();
  }
  Shipped other;
  ASSERT_NE(other.theme, nullptr);
  AutoplayRun again(other.h.world(), *other.theme, {.level = 1});
  again.PlayBack(recorded);
  const AutoplayOutcome o = Play(other.h, again);
  EXPECT_EQ(o.outcome, first.outcome);
  EXPECT_EQ(o.score, first.score);
  EXPECT_EQ(o.completion, first.completion);
  EXPECT_EQ(again.FirstDivergence(recorded), -1);
}

}  // namespace
