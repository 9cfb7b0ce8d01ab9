// Runs of the shipped theme's levels, loaded from content as the game loads them.
#include "game/run/level_run.h"

#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/random_source.h"
#include "engine/testing/headless_world.h"
#include "framework/core/asset_manager.h"
#include "framework/ui/data_binding_manager.h"
#include "game/run/finish_tile.h"
#include "game/run/pillar_sway.h"
#include "game/run/player_autoplay.h"
#include "game/run/player_movement.h"
#include "game/run/scroll_map.h"
#include "game/run/scroll_map_generator.h"
#include "game/run/scroll_theme.h"
#include "game/run/scroll_tile_moving.h"
#include "game/run/scroll_tile_multi.h"
#include "game/run/shoot_tile.h"
#include "game/run/splat_object.h"

namespace {

// An upper bound on steps, so a run that never ends returns its outcome so far instead of hanging
// the test.
constexpr int kMaxFrames = 20000;

// A headless world with the shipped resources loaded.
struct Shipped {
  Shipped() {
    // The data path is set before the asset manager is initialized and the theme loaded, since
    // both work from the content folder in the source tree.
    h->platform().dataPath = std::string(PROJECT_SOURCE_DIR) + "/content";
    Quillon::AssetManager::Initialize();
    std::string error;
    theme = LoadShippedTheme(error);
  }
  engine::HeadlessWorld h;
  // Stays null when the theme fails to load, so users of Shipped assert on it before dereferencing
  // it.
  ScrollTheme* theme = nullptr;
};

// Opens, touches once, and steps until the run ends.
AutoplayOutcome Play(engine::HeadlessWorld& h, AutoplayRun& run) {
  run.Open();
  h.Step();
  run.Start();
  for (int i = 0; i < kMaxFrames; ++i) {
    // AfterFrame follows each Step and returns true once the run is over, which ends the loop
    // before the bound.
    h.Step();
    if (run.AfterFrame()) break;
  }
  return run.Outcome();
}

class LevelRunTest : public ::testing::Test {
 protected:
  // A fatal assertion in SetUp makes the test framework skip the test body, so no test
  // dereferences a null theme. It could not stand in the constructor, because ASSERT macros return
  // from the enclosing function.
  void SetUp() override { ASSERT_NE(theme, nullptr); }
  // Must stay the first member: members initialize in declaration order, and h and theme are both
  // taken from it.
  Shipped shipped;
  engine::HeadlessWorld& h = shipped.h;
  ScrollTheme* theme = shipped.theme;
};

TEST_F(LevelRunTest, TheShippedThemeHasTenLevelsThatLoad) {
  ASSERT_EQ(theme->levels.size(), 10u);
  // Every kind of tile, and the hazard, is in some level's stored row.
  std::set<std::string> kinds;
  for (const auto& level : theme->levels) {
    ASSERT_TRUE(level);
    EXPECT_GT(level->Size(), 20) << level->GetName();
    for (const auto& kind : level->map) {
      // A null map entry gives a null root, so it fails the assertion below instead of crashing.
      const engine::SceneObject* root = kind ? kind->Template() : nullptr;
      ASSERT_NE(root, nullptr) << level->GetName();
      // These checks are independent, so one tile kind can add several names. The defaults, false
      // and 0, keep a kind without the stored key from counting as empty or sideways.
      if (kind->GetData<bool>(ScrollMapGenerator::EMPTY_KEY, false)) kinds.insert("empty");
      if (kind->GetData<float>(ScrollTile::POSITION_KEY, 0.0f) != 0) kinds.insert("sideways");
      if (root->GetComponent<ScrollTileMoving>()) kinds.insert("moving");
      if (root->GetComponent<ScrollTileMulti>()) kinds.insert("decoys");
      if (root->GetComponent<ShootTile>()) kinds.insert("shooting");
      if (root->GetComponent<FinishTile>()) kinds.insert("finish");
      if (root->GetComponentInChildren<SplatObject>(true)) kinds.insert("hazard");
    }
  }
  EXPECT_EQ(kinds,
            (std::set<std::string>{"decoys", "empty", "finish", "hazard", "moving", "shooting", "sideways"}));
}

TEST_F(LevelRunTest, TheAutomaticInputWinsTheFirstLevel) {
  // A fixed seed makes the random draws, and so the run, the same each time the test is executed.
  h->Service<engine::RandomService>().Seed(1);
  AutoplayRun run(h.world(), *theme, {.level = 0});
  EXPECT_EQ(run.LevelName(), theme->levels[0]->GetName());
  const AutoplayOutcome o = Play(h, run);
  EXPECT_EQ(o.outcome, "won");
  EXPECT_GT(o.landings, 10);
}

TEST_F(LevelRunTest, LandingsScoreByTheirBandAndEveryRunStartsAtZero) {
  // A landing inside the narrow band spawns the effect worth 10, inside the
  // wide one the effect worth 5; the level's score is shared by its runs.
  for (int run = 0; run < 2; ++run) {
    h->Service<engine::RandomService>().Seed(1);
    AutoplayRun level(h.world(), *theme, {.level = 0});
    const AutoplayOutcome o = Play(h, level);
    EXPECT_GT(o.score, 0) << "run " << run;
    // Awards of 10 and 5 always sum to a multiple of 5, for example 3 × 10 + 2 × 5 = 40.
    EXPECT_EQ(o.score % 5, 0) << "run " << run;
    // This bound also catches a score carried over from the first pass: with 20 landings the most
    // is 200, so 150 brought along plus 100 newly earned would fail.
    EXPECT_LE(o.score, 10 * o.landings) << "run " << run;
  }
}

TEST_F(LevelRunTest, MovingTilesSwayWhileTheRowScrollsAndStopWithIt) {
  AutoplayRun run(h.world(), *theme, {.level = 3});  // the first level with moving tiles
  run.Open();
  h.Step();
  run.Start();
  ScrollTileMoving* moving = nullptr;
  // Tiles are looked up again after each frame, because the moving one may be generated only as
  // the row advances. The search keeps the first match and gives up after 600 frames.
  for (int i = 0; i < 600 && !moving; ++i) {
    h.Step();
    run.AfterFrame();
    for (const auto& tile : run.generator().tiles)
      if (auto* m = dynamic_cast<ScrollTileMoving*>(tile.get()); m && !moving) moving = m;
  }
  ASSERT_NE(moving, nullptr);
  // Subtracting the transform's x from the tile's position cancels movement the two share and
  // leaves the sway of the pillar.
  const float before = moving->Position().x - moving->transform().position().x;
  h.Step(15);
  const float after = moving->Position().x - moving->transform().position().x;
  EXPECT_NE(before, after);
  EXPECT_LE(std::abs(after), PillarSway::kSwayDistance);
  moving->Stop();  // as when the row stops: the pillar stays where it is
  h.Step();
  // The reference is read one step after Stop, and the following 15 steps must then leave the
  // position exactly equal.
  const float stopped = moving->Position().x;
  h.Step(15);
  EXPECT_EQ(moving->Position().x, stopped);
}

TEST_F(LevelRunTest, PlayerSteeringStartsOnTheBeatAfterTheTouchAndFollowsTheDrag) {
  h->platform().screenWidth = 540;
  h->platform().screenHeight = 960;
  AutoplayRun run(h.world(), *theme, {.level = 0, .steering = RunSteering::Player});
  run.Open();
  h.Step();
  h.PointerDown({270, 400});
  int frame = 0;
  // The frame count at which the run starts is checked below, and the limit of 240 ends the wait
  // if it never does.
  for (; frame < 240 && !run.Started(); ++frame) {
    h.Step();
    run.AfterFrame();
  }
  ASSERT_TRUE(run.Started());
  // The pad ignores the first second; the run then waits for a beat (120 per minute).
  EXPECT_GT(frame, 60);
  // At 60 frames a second a beat comes every 30 frames, so the start falls at most 30 frames after
  // the ignored second, with 2 to spare.
  EXPECT_LE(frame, 60 + 32);
  // The move covers 130 of 540 pixels, about 0.24 of the width. The pointer is not released, so
  // the drag lasts through the 40 steps below.
  h.PointerMove({400, 400});  // a drag to the right
  for (int i = 0; i < 40; ++i) {
    h.Step();
    run.AfterFrame();
  }
  ASSERT_NE(run.character(), nullptr);
  EXPECT_GT(run.character()->transform().position().x, 0.5f);
  EXPECT_GT(run.Recording().frames.back().axis, 0.0f);
}

TEST_F(LevelRunTest, TappingControlIsTheDataBindingStoresSetting) {
  // Trying both values rules out a pass by a fixed default. The setting is stored before the run
  // is built and opened.
  for (bool tapping : {false, true}) {
    Quillon::DataBinding::DataBindingManager::Set(kAllowTappingControlKey, engine::Value(tapping));
    AutoplayRun run(h.world(), *theme, {.level = 0, .steering = RunSteering::Player});
    run.Open();
    ASSERT_NE(run.character(), nullptr);
    EXPECT_EQ(run.character()->allowTappingControl, tapping);
  }
}

TEST_F(LevelRunTest, ALevelOutOfRangeOrAMissingCharacterIsRefused) {
  // With ten levels the valid indices are 0 to 9, so 10 is the first one refused.
  EXPECT_THROW(AutoplayRun(h.world(), *theme, {.level = 10}), std::invalid_argument);
  // The level is valid here, so the refusal comes from the character's name. Both errors are
  // thrown by the constructor, before Open.
  EXPECT_THROW(AutoplayRun(h.world(), *theme, {.level = 0, .character = "Nobody"}), std::invalid_argument);
}

TEST_F(LevelRunTest, ARecordedRunPlaysBackTheSameInANewWorld) {
  // Declared outside the block so that the recording and outcome outlive the run they are copied
  // from.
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
  // No seed is set in the second world, so the match has to come from the recording.
  AutoplayRun again(other.h.world(), *other.theme, {.level = 1});
  again.PlayBack(recorded);
  const AutoplayOutcome o = Play(other.h, again);
  EXPECT_EQ(o.outcome, first.outcome);
  EXPECT_EQ(o.score, first.score);
  EXPECT_EQ(o.completion, first.completion);
  // A result of −1 means that no frame differs from the recording.
  EXPECT_EQ(again.FirstDivergence(recorded), -1);
}

}  // namespace
