/*
 * Checks how a level's layout is built and how a run moves through its stages. Areas of tile
 * entries are expanded, shuffled, given gaps and joined into the level's map, with seeded random
 * numbers so that results repeat. The run tests open a level, ask it to start and let a music beat
 * set it playing, then end, continue or leave it. Their stage events write names into `stages`, so
 * the order of those names shows what the level did.
 */
#include "game/run/scroll_map.h"

#include <algorithm>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "framework/audio/synced_audio_source.h"
#include "game/calibration/latency_calibration.h"
#include "game/run/application_pause_controller.h"
#include "game/run/shoot_tile.h"
#include "run_fixture.h"

namespace run_test {
namespace {
using ::testing::ElementsAre;
using TileRef = engine::Ref<Quillon::TemplateConnection>;

struct LayoutTest : ::testing::Test {
  engine::HeadlessWorld h;
  Quillon::TemplateConnection a{"A", 1}, b{"B", 2}, c{"C", 3}, gap{"Gap", 4};
  engine::SeededRandom random{42};
};

TEST_F(LayoutTest, AnUnshuffledAreaKeepsItsAuthoredOrderAndGetsNoGaps) {
  TileArea area;
  area.shuffle = false;
  area.emptyTile = &gap;
  // The third field is the number of entries a kind contributes: 2 of a and 3 of c make the five
  // expected, while 0 and -1 add none.
  area.tiles = {{"", &a, 2}, {"", &b, 0}, {"", &c, 3}, {"", &b, -1}};
  EXPECT_THAT(area.Generate(random),
              ElementsAre(TileRef(&a), TileRef(&a), TileRef(&c), TileRef(&c), TileRef(&c)));
}

TEST_F(LayoutTest, ShuffledGapsFallWithinTheFrequenciesAndNeverOnTheLastEntry) {
  // Length 5, min = max = 3: exactly one gap, at entry 3.
  TileArea five;
  five.emptyTile = &gap;
  // A gap takes the place of an entry rather than being inserted, so five entries stay five. At
  // this spacing the next gap would fall at entry 6, past the end.
  five.emptyTileFrequencyMin = five.emptyTileFrequencyMax = 3;
  five.tiles = {{"", &a, 5}};
  EXPECT_THAT(five.Generate(random),
              ElementsAre(TileRef(&a), TileRef(&a), TileRef(&a), TileRef(&gap), TileRef(&a)));

  // The defaults: gaps 3, 4 or 5 entries apart, the first at 3, 4 or 5.
  TileArea area;
  area.emptyTile = &gap;
  area.tiles = {{"", &a, 20}, {"", &b, 20}};
  for (int run = 0; run < 50; ++run) {
    const std::vector<TileRef> out = area.Generate(random);
    ASSERT_EQ(out.size(), 40u);
    // The first distance is measured from entry 0, so the same bounds cover the first gap and the
    // spacing of later ones.
    int last = 0;
    for (int i = 0; i < 40; ++i) {
      if (out[static_cast<size_t>(i)] != TileRef(&gap)) continue;
      EXPECT_GE(i - last, 3);
      EXPECT_LE(i - last, 5);
      last = i;
    }
    EXPECT_GE(39 - last, 1);  // the last entry stays a tile
    EXPECT_NE(out.back(), TileRef(&gap));
  }
}

TEST_F(LayoutTest, TheShuffleIsAPermutationAlsoBeyond255Entries) {
  // A byte cannot choose among more than 255 entries: such an area still shuffles.
  for (int count : {1, 2, 7, 255, 256, 300}) {
    std::vector<TileRef> entries;
    std::vector<std::unique_ptr<Quillon::TemplateConnection>> kinds;
    for (int i = 0; i < count; ++i) {
      kinds.push_back(std::make_unique<Quillon::TemplateConnection>("K", 1000 + i));
      entries.emplace_back(kinds.back().get());
    }
    std::vector<TileRef> shuffled = entries;
    ShuffleTiles(shuffled, random);
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), entries.begin())) << count;
    // A list of 1 cannot change and a list of 2 often keeps its order. With 7 entries the chance
    // is 1 in 5040, and the fixed seed settles it.
    if (count >= 7) {
      EXPECT_NE(shuffled, entries) << count;
    }
  }
}

// Six orders share 6000 shuffles, so about 1000 each. One count's standard deviation is sqrt(6000
// x 1/6 x 5/6), about 29, which puts the tolerance of 150 at some five deviations.
TEST_F(LayoutTest, EveryOrderOfThreeIsAboutEquallyLikely) {
  std::map<std::vector<int32_t>, int> seen;
  for (int i = 0; i < 6000; ++i) {
    std::vector<TileRef> entries{&a, &b, &c};
    ShuffleTiles(entries, random);
    seen[{entries[0]->id, entries[1]->id, entries[2]->id}]++;
  }
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, n] : seen) EXPECT_NEAR(n, 1000, 150);
}

TEST_F(LayoutTest, GenerateMapJoinsTheAreasAndReplaysWithTheSameSeed) {
  ScrollMap level;
  TileArea first;
  first.shuffle = false;
  first.tiles = {{"", &a, 2}};
  TileArea second;
  second.emptyTile = &gap;
  second.tiles = {{"", &b, 6}, {"", &c, 6}};
  level.areas = {first, second};
  h->Service<engine::RandomService>().Seed(9);
  level.GenerateMap();
  const std::vector<TileRef> once = level.map;
  h->Service<engine::RandomService>().Seed(9);
  level.GenerateMap();
  EXPECT_EQ(level.map, once);
  // 2 + 12 entries, gaps included. The size is still 14 after the second call because GenerateMap
  // rebuilds the map instead of appending to it.
  ASSERT_EQ(level.Size(), 14);
  EXPECT_EQ(level.map[0], TileRef(&a));
  EXPECT_EQ(level.map[1], TileRef(&a));
  level.areas[1].tiles[0].name = "";
  level.areas[1].UpdateNames();
  EXPECT_EQ(level.areas[1].tiles[0].name, "B");
}

TEST_F(LayoutTest, TilesPastTheEndAreNoneAndCompletionIsAFractionOfTheLevel) {
  ScrollMap level;
  level.map.assign(25, &a);
  EXPECT_EQ(level.GetTile(24), &a);
  EXPECT_EQ(level.GetTile(25), nullptr);
  EXPECT_EQ(level.GetTile(1000), nullptr);
  EXPECT_EQ(level.GetTile(-1), nullptr);
  // Completion is measured against NavSize, not the entry count: 10 / 20 = 0.5, where 10 / 25
  // would give 0.4.
  EXPECT_FLOAT_EQ(level.GetJumpCompletion(10), 0.5f);
  EXPECT_EQ(level.NavSize(), 20);
}

using ScrollMapStages = RunFixture;

// StartGame only arms the start and the beat carries it out. Arming twice must not queue two
// starts, and a start that has run must not answer the next beat, or "start" would be logged
// again.
TEST_F(ScrollMapStages, TheRunStartsOnTheBeatAfterTheFirstTouchOnly) {
  PlainLayout(20);
  Open();
  EXPECT_EQ(ScrollMap::Current(), &level);
  level.StartGame();
  level.StartGame();  // a second touch waits for the same beat
  h.Step(10);
  EXPECT_FALSE(level.Playing());  // no music, no beat, no run
  MusicBeat().Invoke();
  EXPECT_TRUE(level.Playing());
  MusicBeat().Invoke();  // the start ran once
  EXPECT_THAT(stages, ElementsAre("open", "start"));
}

// The music's master track: 120 beats a minute, a beat every 32 frames of 1/64 s.
struct StartBeatTest : RunFixture {
  std::unique_ptr<engine::AudioClip> clip =
      engine::AudioClip::Create("Beat", 1, engine::kAudioSampleRate,
                                std::vector<float>(static_cast<size_t>(8 * engine::kAudioSampleRate)));
  Quillon::Audio::SyncedAudioSource* master = nullptr;

  StartBeatTest() {
    h.SetFrameDelta(1.0f / 64);
    engine::SceneObject& object = h.CreateObject("Music");
    object.SetActive(false);
    auto& source = object.AddComponent<engine::AudioSource>();
    source.SetPlayOnAwake(false);
    source.SetClip(clip.get());
    source.SetLoop(true);
    master = &object.AddComponent<Quillon::Audio::SyncedAudioSource>();
    master->bpm = 120;
    object.SetActive(true);
    master->PlayNow();
  }
  // The beat of the music on which the run started (-1: not within 4 s).
  int StartBeat() {
    // 256 frames of 1/64 s are eight beats. Playing is tested before stepping, so a run that
    // StartGame began at once reports its beat without the music moving on.
    for (int frame = 0; frame < 256 && !level.Playing(); ++frame) h.Step();
    return level.Playing() ? master->CurrentBeat() : -1;
  }
};

TEST_F(StartBeatTest, TheTouchIsJudgedAgainstTheBeatAsThePlayerHeardIt) {
  struct Case {
    double inputOffset;
    int touchFrame;  // frames of music before the run is asked to start
    // The pointer went down this long before that (its event's time), in
    // the same frame or `pressFramesEarlier` frames before; -1: no press.
    double pressAge;
    int pressFramesEarlier;
    int startBeat;
  };
  // The judged time is that of the frame, or of a press in the same frame, minus the offset. Frame
  // 131 is 2.047 s and beat 4 falls at 2.0 s. In the sixth case 2.047 - 0.03 - 0.03 = 1.987 s lies
  // before beat 4, so the run starts at once. In the last, counting the press would give 2.031 -
  // 0.03 - 0.03 = 1.971 s and beat 4; ignoring it gives 2.017 s and beat 5.
  const Case cases[] = {
      {0.0, 4 * 32 + 3, -1, 0, 5},     // 47 ms after beat 4: the next beat
      {0.08, 4 * 32 + 3, -1, 0, 4},    // heard 33 ms before beat 4, which has sounded: now
      {0.03, 4 * 32 + 3, -1, 0, 5},    // heard 17 ms after beat 4: the next beat
      {0.0, 5 * 32 - 2, -1, 0, 5},     // 31 ms before beat 5
      {-0.05, 5 * 32 - 2, -1, 0, 6},   // a player who taps 50 ms early meant after beat 5
      {0.03, 4 * 32 + 3, 0.03, 0, 4},  // pressed 30 ms before its frame: heard before beat 4
      {0.0, 4 * 32 + 3, 0.05, 0, 4},   // pressed 3 ms before beat 4
      {0.0, 4 * 32 + 3, 0.0, 0, 5},    // pressed as the frame began
      {0.03, 4 * 32 + 3, 0.03, 1, 5},  // a press of an earlier frame is not this start's touch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.inputOffset << " frame " << c.touchFrame << " press "
                                    << c.pressAge);
    ASSERT_TRUE(bouncer::SaveInputOffset(c.inputOffset));
    master->StopNow();
    master->PlayNow();
    PlainLayout(20);
    Open();
    // The steps are split around the press so that StartGame comes after exactly touchFrame
    // frames, whichever frame the press belongs to.
    h.Step(c.touchFrame - c.pressFramesEarlier);
    if (c.pressAge >= 0)
      h->input().PointerDown({10, 10}, engine::kMousePointerId, h.clock().Seconds() - c.pressAge);
    h.Step(c.pressFramesEarlier);
    level.StartGame();
    h.PointerUp({10, 10});
    EXPECT_EQ(StartBeat(), c.startBeat);
    level.EndGame();
  }
}

// 64 frames are a full second, two beats' time, without a start. Once the music plays, the run
// starts on beat 1, not at the moment playback begins.
TEST_F(StartBeatTest, WithoutMusicTheRunWaitsForABeatWhateverTheOffset) {
  ASSERT_TRUE(bouncer::SaveInputOffset(0.3));
  master->StopNow();
  PlainLayout(20);
  Open();
  level.StartGame();
  h.Step(64);
  EXPECT_FALSE(level.Playing());
  master->PlayNow();
  EXPECT_EQ(StartBeat(), 1);
}

// EndGame credits 10 experience per entry, 37 x 10 = 370. CollectRewards multiplies both amounts,
// 12 x 3 = 36 and 370 x 3 = 1110, moves them to the totals and empties the sources, so it has to
// follow EndGame.
TEST_F(ScrollMapStages, EndingCreditsExperiencePerSpawnedEntryAndResetsTheRunsCounters) {
  PlainLayout(60);
  Open();
  Quillon::Scoring::Score perRun{"Bounces", 301};
  perRun.saveOnChange = false;
  perRun.SetPoints(9);
  level.resetAchievements = {&perRun};
  generator->index = 37;
  level.EndGame();
  EXPECT_EQ(exp.Value(), 370);
  EXPECT_EQ(perRun.Value(), 0);

  money.SetPoints(12);
  level.CollectRewards(3);
  EXPECT_EQ(moneyTotal.Value(), 36);
  EXPECT_EQ(expTotal.Value(), 1110);
  EXPECT_EQ(money.Value(), 0);
  EXPECT_EQ(exp.Value(), 0);
  EXPECT_THAT(stages, ElementsAre("open", "end", "collect"));
}

// The flag belongs to the class rather than to one level, so it has to be cleared explicitly.
// ResetGame, which logs "next", and OpenGame both do so.
TEST_F(ScrollMapStages, ContinueIsOfferedOnceAndClearedByOpeningOrAnotherTry) {
  PlainLayout(20);
  Open();
  EXPECT_FALSE(ScrollMap::UsedContinue());
  level.ContinueGame();
  EXPECT_TRUE(ScrollMap::UsedContinue());
  level.ResetGame();
  EXPECT_FALSE(ScrollMap::UsedContinue());
  level.ContinueGame();
  level.OpenGame();
  EXPECT_FALSE(ScrollMap::UsedContinue());
  EXPECT_THAT(stages, ElementsAre("open", "continue", "next", "continue", "open"));
}

// NextGame depends on the theme's progress: a complete theme raises "exit" in place of "next", not
// after it.
TEST_F(ScrollMapStages, NextGameOnACompletedThemeExitsElseTriesAgain) {
  PlainLayout(20);
  Open();
  level.NextGame();
  EXPECT_THAT(stages, ElementsAre("open", "next"));
  theme.CompleteCurrent();  // one level: the theme is complete
  stages.clear();
  level.NextGame();
  EXPECT_THAT(stages, ElementsAre("exit"));
}

// By EndGame's rate 12 entries would earn 120 experience; this way out still raises "end" but
// credits nothing.
TEST_F(ScrollMapStages, StopAndExitEndsWithoutExperience) {
  PlainLayout(20);
  Open();
  Start();
  generator->index = 12;
  level.StopAndExitGame();
  EXPECT_FALSE(level.Playing());
  EXPECT_EQ(exp.Value(), 0);
  EXPECT_THAT(stages, ElementsAre("open", "start", "end", "exit"));
}

}  // namespace
}  // namespace run_test

namespace run_test {
namespace {

// OnFieldsWritten returns true and leaves both strings empty for a usable layout, else it names
// the field and the reason. A gap is no tile here: in the last case entry 3 is followed by a gap
// alone, so the count is 0.
TEST(LevelCheck, ALevelNeedsATileKindForEveryEntryAndATileAfterItsShootingTile) {
  engine::HeadlessWorld h;
  Kind plain = MakeKind(h.world(), "Plain", 1), gap = MakeKind(h.world(), "Gap", 2, true),
       shoot = MakeKind<ShootTile>(h.world(), "Shoot", 3);
  Quillon::TemplateConnection* p = plain.kind.get();
  Quillon::TemplateConnection* g = gap.kind.get();
  Quillon::TemplateConnection* s = shoot.kind.get();
  struct Case {
    std::vector<Quillon::TemplateConnection*> layout;
    std::string field, message;
  };
  const Case cases[] = {
      {{p, p, s, p}, "", ""},
      {{p, p}, "", ""},  // no shooting tile: nothing to check
      {{p, nullptr, p}, "map[1]", "names no tile kind"},
      {{p, s}, "map", "the shooting tile at entry 1 needs at least 1 tile after it, the layout has 0"},
      {{p, s, p, s, g},
       "map",
       "the shooting tile at entry 3 needs at least 1 tile after it, the layout has 0"},
  };
  for (const Case& c : cases) {
    ScrollMap level;
    for (auto* kind : c.layout) level.map.emplace_back(kind);
    std::string field, message;
    EXPECT_EQ(level.OnFieldsWritten(field, message), c.field.empty()) << c.message;
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(message, c.message);
  }
}

}  // namespace
}  // namespace run_test

namespace run_test {
namespace {

TEST_F(ScrollMapStages, APauseDuringARunOpensThePauseScreenOnly) {
  PlainLayout(20);
  Open();
  engine::SceneObject& object = h.CreateObject("Pause");
  ApplicationPauseController& controller = object.AddComponent<ApplicationPauseController>();
  // Resetting the score makes the event visible: 5 turning into 0 shows that onPause fired.
  ASSERT_TRUE(controller.onPause.Add(score, "Reset"));
  score.SetPoints(5);
  h->SetApplicationPaused(true);  // not playing: nothing
  h->SetApplicationPaused(false);
  EXPECT_EQ(score.Value(), 5);
  Start();
  h->SetApplicationPaused(false);  // a resume: nothing
  EXPECT_EQ(score.Value(), 5);
  h->SetApplicationPaused(true);
  EXPECT_EQ(score.Value(), 0);
}

}  // namespace
}  // namespace run_test
