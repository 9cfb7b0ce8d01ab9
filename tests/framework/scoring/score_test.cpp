/*
 * Checks how points are changed, clamped, stored and ranked, and how a chain of tricks turns into
 * points. The tests drive a headless world in frames of 0.25 s and compare a score's value in
 * memory with the preference store, where it is kept under "Score" and its id. Combo tests build
 * on the same fixture: tricks feed a ComboScoring, which passes its total to the score when the
 * chain times out, or at once when banking is off. Timed behaviour is reached by stepping the
 * world, so the waits are chosen with a frame or more to spare around each deadline.
 */
#include "framework/scoring/score.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../core/key_test_support.h"
#include "engine/reflect/reaction_list.h"
#include "engine/testing/headless_world.h"
#include "framework/core/application_manager.h"
#include "framework/scoring/combo_scoring.h"
#include "framework/scoring/key_scoring.h"
#include "framework/scoring/ranking.h"
#include "framework/scoring/score_add.h"
#include "framework/scoring/score_sliders.h"

namespace Quillon::Scoring {
namespace {
using ::testing::ElementsAre;

// The listener notes what the store holds at the moment it is told of a change, which makes the
// order of telling and saving visible. An entry of -1 means nothing was stored yet.
class ScoreTest : public KeyTest {
 protected:
  ScoreTest() { world.SetFrameDelta(0.25f); }
  engine::HeadlessWorld& h = world;
  Score score{"Coins", 12};
  int changes = 0;
  std::vector<int32_t> storedDuringChange;
  engine::CallbackToken token = score.OnScoreChanged.Subscribe([this] {
    ++changes;
    storedDuringChange.push_back(store.GetInt("Score12", -1));
  });
};

TEST_F(ScoreTest, ChangesClampTellListenersBeforeSaving) {
  // The limit works in both directions: 990 + 50 stops at 1000, and 1000 - 3000 stops at -1000.
  score.maxValue = 1000;
  score.SetPoints(990);
  score.AddPoints(50);
  EXPECT_EQ(score.Value(), 1000);
  score.AddPoints(-3000);
  EXPECT_EQ(score.Value(), -1000);
  score.AddPoints(0);  // still a change: told and saved
  EXPECT_EQ(changes, 4);
  // Each entry is the result of the change before it, because the save follows the listeners.
  // Saving first would give 990, 1000, -1000, -1000.
  EXPECT_THAT(storedDuringChange, ElementsAre(-1, 990, 1000, -1000));
  EXPECT_EQ(store.GetInt("Score12", 0), -1000);
  score.maxValue = INT32_MAX;
  score.SetPoints(INT32_MAX);
  // The sum wraps to -2147483648, and the clamp to -maxValue then lifts it by one to -2147483647.
  score.AddPoints(1);  // 32-bit addition
  EXPECT_EQ(score.Value(), -INT32_MAX);
}

TEST_F(ScoreTest, LoadsTheStoredValueOrTheDefaultAndExportsTheStoredOne) {
  score.defaultValue = 5;
  Register(score);
  Key::InitializeAll();  // autoLoad: nothing stored, so the default, written back
  EXPECT_EQ(score.Value(), 5);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(store.GetInt("Score12", 0), 5);

  // Writing to the store behind the score's back has no effect on its value until Load() reads it.
  store.SetInt("Score12", 42);
  score.Load();
  EXPECT_EQ(score.Value(), 42);
  // With saving off, 42 + 8 = 50 exists in memory only, which lets the export below show which of
  // the two values it takes.
  score.saveOnChange = false;
  score.AddPoints(8);
  SaveDataMap data;
  score.GetSaveData(data);
  EXPECT_EQ(data.at("Score12"), (SaveDataKeyValuePair{"Coins", 42}));  // the stored value, not 50
  // Save data may carry the number as text, which is parsed.
  score.SetSaveData({{"Score12", {"Coins", std::string("17")}}});
  EXPECT_EQ(score.Value(), 17);
  // Data without an entry for this key puts the score back to its default instead of leaving 17 in
  // place.
  score.SetSaveData({});
  EXPECT_EQ(score.Value(), 5);
}

TEST_F(ScoreTest, AddsLaterOnTheApplicationManager) {
  ApplicationManager::Instance();
  // The arguments are points, then seconds. Three frames reach 0.75 s, short of the delay, and two
  // more reach 1.25 s, just past it.
  score.AddPointsAfterSeconds(7, 1);
  h.StepSeconds(0.75);
  EXPECT_EQ(score.Value(), 0);
  h.StepSeconds(0.5);
  EXPECT_EQ(score.Value(), 7);
  EXPECT_EQ(changes, 1);

  // Content calls it with its two arguments in one array.
  engine::ReactionList later;
  ASSERT_TRUE(
      later.AddFixed(score, "AddPointsAfterSeconds", engine::Value(engine::ValueArray{int32_t{3}, 0.5f})));
  later.Invoke();
  // One frame covers 0.25 s of the half second, so the 3 points are still to come; the next two
  // frames take the wait past its end.
  h.StepSeconds(0.25);
  EXPECT_EQ(score.Value(), 7);
  h.StepSeconds(0.5);
  EXPECT_EQ(score.Value(), 10);
}

TEST_F(ScoreTest, ScoreAddTruncatesTheMultipliedPoints) {
  struct Case {
    int32_t points;
    float multiplier;
    int32_t added;
  };
  // The fraction is cut towards zero: 3 * 2.5 = 7.5 gives 7 and -7.5 gives -7, where rounding down
  // would give -8.
  for (const Case c : {Case{100, 1.5f, 150}, Case{3, 2.5f, 7}, Case{-3, 2.5f, -7}}) {
    // Adders from earlier cases are still in the world. Starting from 0 works because an adder
    // adds at its start and not on every later step.
    score.SetPoints(0);
    engine::SceneObject& object = h.CreateObject("Adder");
    ScoreAdd& add = object.AddComponent<ScoreAdd>();
    add.score = score;
    add.points = c.points;
    add.multiplier = c.multiplier;
    h.Step();  // adds at start
    EXPECT_EQ(score.Value(), c.added);
  }
}

TEST(Ranking, RanksByUpperLimitsAndBarsRunFromThePreviousLimit) {
  Ranking ranking;
  // Gold's limit is deliberately below Silver's, which Normalize() has to repair so that the
  // limits do not fall along the list.
  ranking.ranks = {{0, "Bronze", 100, {}}, {0, "Silver", 300, {}}, {0, "Gold", 200, {}}};
  ranking.Normalize();
  EXPECT_EQ(ranking.ranks[2].upperLimit, 300);  // raised to the limit before
  ranking.ranks[2].upperLimit = 600;
  struct Case {
    int32_t value, rank, lower;
  };
  // An upper limit belongs to the next rank: 99 is Bronze, 100 is Silver. A rank's lower limit is
  // the upper limit of the one before, or 0 for the first, even for a value of -5. The last rank
  // also keeps values at or above its own limit, such as 600 and 100000.
  for (const Case c : {Case{-5, 0, 0}, Case{0, 0, 0}, Case{99, 0, 0}, Case{100, 1, 100}, Case{299, 1, 100},
                       Case{600, 2, 300}, Case{100000, 2, 300}}) {
    const Ranking::Rank& rank = ranking.GetRank(c.value);
    EXPECT_EQ(rank.Index, c.rank) << c.value;
    EXPECT_EQ(ranking.GetLowerLimit(rank), c.lower) << c.value;
  }
  EXPECT_EQ(ranking.FinalRank().name, "Gold");
}

TEST_F(ScoreTest, KeyScoringTalliesPerKeyAndRefusesToBeStored) {
  KeyScoring tally;
  Key jump("Jump", 1), flip("Flip", 2);
  Register(jump, flip);
  tally.AddPoints(jump, 3);
  tally.AddPoints(jump, 4);
  // The literal's type selects what is stored for the key. Flip now holds a float, so asking for
  // it as an int below throws rather than converts.
  tally.AddPoints(flip, 1.5f);
  EXPECT_EQ(tally.Value(), 7);  // float entries are not summed
  EXPECT_EQ(tally.GetIntValue(jump), 7);
  EXPECT_FLOAT_EQ(tally.GetFloatValue(flip), 1.5f);
  EXPECT_EQ(tally.Keys().size(), 2u);
  EXPECT_THROW(tally.GetIntValue(flip), std::bad_variant_access);
  // Caught by hand because the message matters as well as the type.
  try {
    tally.Save();
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Saving and loading is not possible with Key Scoring");
  }
  EXPECT_THROW(tally.Load(), std::logic_error);
  // Resetting drops the keys themselves, not just their amounts.
  tally.Reset();
  EXPECT_EQ(tally.Value(), 0);
  EXPECT_TRUE(tally.Keys().empty());
}

// Adds a chain that pays into the fixture's score and a record of the count at every update. The
// tricks are entities carrying their worth under "Points".
class ComboTest : public ScoreTest {
 protected:
  ComboTest() {
    ApplicationManager::Instance();
    combo.score = score;
    combo.onComboUpdated.Subscribe([this] { counts.push_back(combo.CurrentCombo()); });
  }
  Entity& Trick(const char* name, int32_t points) {
    tricks.push_back(std::make_unique<Entity>());
    tricks.back()->SetName(name);
    tricks.back()->SetData("Points", points);
    return *tricks.back();
  }
  ComboScoring combo;
  std::vector<int32_t> counts;
  std::vector<std::unique_ptr<Entity>> tricks;
};

// A trick is worth its points times the count it brings the chain to: 10 * 1 + 20 * 2 + 10 * 3 =
// 80. Four seconds pass between the first and the third trick without ending the chain, since each
// trick starts the timeout anew.
TEST_F(ComboTest, ChainMultipliesAndBanksAfterItsTimeoutInGameTime) {
  combo.AddComboPoints(Trick("a", 10));
  h.StepSeconds(2);
  combo.AddComboPoints(Trick("b", 20));
  h.StepSeconds(2);
  combo.AddComboPoints(Trick("c", 10));
  EXPECT_EQ(combo.CurrentCombo(), 3);
  EXPECT_EQ(combo.Value(), 80);
  engine::Time::SetTimeScale(0.5f);
  h.StepSeconds(5);  // 2.5 seconds of game time: still running
  EXPECT_EQ(score.Value(), 0);
  // At half speed this adds 0.75 s to the 2.5 s of game time already waited, which takes the chain
  // past its timeout. It then banks 80 and returns to a count of 0.
  h.StepSeconds(1.5);
  EXPECT_EQ(score.Value(), 80);
  EXPECT_EQ(combo.CurrentCombo(), 0);
  EXPECT_THAT(counts, ElementsAre(1, 2, 3, 0));
}

TEST_F(ComboTest, RepeatedTrickCountsOnceButScoresTwice) {
  Entity& same = Trick("a", 10);
  // The check recognises the same entity and leaves the count at 1, so both rounds are multiplied
  // by one: 10 + 10 = 20.
  combo.AddComboPointsWithCheck(same);
  combo.AddComboPointsWithCheck(same);
  EXPECT_EQ(combo.CurrentCombo(), 1);
  EXPECT_EQ(combo.Value(), 20);
  // Without a maxCombo set by the test, the count is held between 0 and 99.
  combo.SetCombo(150);
  EXPECT_EQ(combo.CurrentCombo(), 99);
  combo.SetCombo(-2);
  EXPECT_EQ(combo.CurrentCombo(), 0);
  int cancels = 0;
  combo.onComboCancel.Subscribe([&] { ++cancels; });
  combo.Cancel();
  // Longer than the timeout, so a chain that was still waiting to bank would have done it by now.
  h.StepSeconds(4);
  EXPECT_EQ(score.Value(), 0);  // a cancelled chain banks nothing
  EXPECT_EQ(cancels, 1);
}

TEST_F(ComboTest, WithoutBankingTheScoreMirrorsTheChain) {
  // Now the score follows the chain as it grows, 10 * 1 + 10 * 2 = 30. The timeout clears the
  // chain's own value but must leave the score at 30.
  combo.addPointsOnComboEnd = false;
  combo.AddComboPoints(Trick("a", 10));
  combo.AddComboPoints(Trick("b", 10));
  EXPECT_EQ(score.Value(), 30);
  h.StepSeconds(4);
  EXPECT_EQ(score.Value(), 30);
  EXPECT_EQ(combo.Value(), 0);
}

}  // namespace
}  // namespace Quillon::Scoring

namespace Quillon::Scoring {
namespace {

TEST_F(ComboTest, SlidersAndActivationFollowTheirNumbers) {
  engine::SceneObject& bar = h.CreateObject("Bar");
  bar.SetActive(false);
  engine::Slider& view = bar.AddComponent<engine::Slider>();
  // The slider's range has to take in the 250 points set below for them to be shown as they are.
  view.SetMaxValue(1000);
  bar.AddComponent<ScoreSlider>().score = score;
  bar.SetActive(true);
  score.SetPoints(250);
  EXPECT_FLOAT_EQ(view.value(), 250);

  // A chain of two is now full. ComboActivate keeps its object off below that count and switches
  // it on when it is reached, then off again at the reset.
  combo.maxCombo = 2;
  engine::SceneObject& flame = h.CreateObject("Flame");
  flame.SetActive(false);
  flame.AddComponent<ComboActivate>().combo = combo;
  ComboEvents& events = flame.AddComponent<ComboEvents>();
  events.combo = combo;
  engine::SceneObject& lamp = h.CreateObject("Lamp");
  // The lamp starts out on, so finding it off later proves that the maxed reaction ran.
  events.onComboMaxed.AddFixed(lamp, "SetActive", engine::Value(false));
  flame.SetActive(true);
  combo.SetCombo(1);
  EXPECT_FALSE(flame.activeSelf());
  combo.SetCombo(2);
  EXPECT_TRUE(flame.activeSelf());
  EXPECT_FALSE(lamp.activeSelf());  // maxed once
  combo.Reset();
  EXPECT_FALSE(flame.activeSelf());
  EXPECT_EQ(events.current, 0);
}

// Only a cancel of a running chain is a reset for these listeners: a chain
// that times out banks its points, and cancelling an idle one drops nothing.
TEST_F(ComboTest, EventsTellOfACancelledChainOnce) {
  engine::SceneObject& host = h.CreateObject("Host");
  host.SetActive(false);
  ComboEvents& events = host.AddComponent<ComboEvents>();
  events.combo = combo;
  // This score is only a counter: the reaction adds one point for every reset reported. Saving is
  // off, so it leaves nothing in the store.
  Score resets{"Resets", 40};
  resets.saveOnChange = false;
  events.onComboReset.AddFixed(resets, "AddPoints", engine::Value(1));
  host.SetActive(true);

  combo.SetCombo(3);
  combo.Cancel();
  EXPECT_EQ(resets.Value(), 1);
  combo.Cancel();  // nothing was running
  // A plain Reset() and a timeout both end a running chain here without being reported. The cancel
  // after them finds the chain idle, so the tally stays at 1 until a new chain is cancelled.
  combo.SetCombo(2);
  combo.Reset();
  combo.SetCombo(1);
  h.StepSeconds(4);  // timed out
  EXPECT_EQ(combo.CurrentCombo(), 0);
  combo.Cancel();
  EXPECT_EQ(resets.Value(), 1);
  combo.SetCombo(1);
  combo.Cancel();
  EXPECT_EQ(resets.Value(), 2);
}

}  // namespace
}  // namespace Quillon::Scoring
