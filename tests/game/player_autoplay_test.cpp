// Whole runs on the real row, played by the automatic steering.
#include "game/run/player_autoplay.h"

#include <gtest/gtest.h>

#include "engine/core/random_source.h"
#include "engine/testing/headless_world.h"
#include "game/run/player_movement.h"

namespace {

constexpr const char* kLevel = "PPRPLEPRRPLLPEPSFFFFFFFF";

AutoplayOutcome Play(engine::HeadlessWorld& h, AutoplayRun& run, int maxFrames = 6000) {
  run.Open();
  h.Step();
  run.Start();
  for (int i = 0; i < maxFrames; ++i) {
    h.Step();
    if (run.AfterFrame()) break;
  }
  return run.Outcome();
}

TEST(Autoplay, WinsALevelWithSidewaysTilesAndGaps) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    engine::HeadlessWorld h;
    h->Service<engine::RandomService>().Seed(seed);
    AutoplayRun run(h.world(), kLevel);
    const AutoplayOutcome o = Play(h, run);
    EXPECT_EQ(o.outcome, "won") << "seed " << seed;
    EXPECT_EQ(o.landings, 13) << "seed " << seed;  // every non-empty tile up to the shooting tile
    EXPECT_TRUE(h.logs().Contains("Win = True"));
  }
}

TEST(Autoplay, WithoutSteeringTheFirstSidewaysTileIsMissed) {
  engine::HeadlessWorld h;
  AutoplayRun run(h.world(), kLevel);
  PlayerReplay still;  // an axis of 0 in every frame
  run.PlayBack(still);
  const AutoplayOutcome o = Play(h, run);
  EXPECT_EQ(o.outcome, "lost");
  EXPECT_EQ(o.landings, 1);  // from the first tile onto the second, then the tile to the right is missed
}

TEST(Autoplay, ReplayOfARecordingPlaysTheSameRun) {
  PlayerReplay recorded;
  AutoplayOutcome first;
  {
    engine::HeadlessWorld h;
    h->Service<engine::RandomService>().Seed(7);
    AutoplayRun run(h.world(), kLevel);
    first = Play(h, run);
    recorded = run.Recording();
  }
  std::string error;
  PlayerReplay read;
  ASSERT_TRUE(ReadReplay(WriteReplay(recorded), read, error)) << error;
  engine::HeadlessWorld h;
  AutoplayRun run(h.world(), kLevel);
  run.PlayBack(read);
  const AutoplayOutcome again = Play(h, run);
  EXPECT_EQ(again.outcome, first.outcome);
  EXPECT_EQ(again.completion, first.completion);
  EXPECT_EQ(again.score, first.score);
  EXPECT_EQ(again.frames, first.frames);
  EXPECT_EQ(run.FirstDivergence(read), -1);

  // A recording changed in one frame diverges there.
  PlayerReplay changed = read;
  changed.frames[40].characterX += 0.25f;
  EXPECT_EQ(run.FirstDivergence(changed), 40);
}

}  // namespace
