/*
 * Checks a score that moves by itself towards a limit, one step per period of calendar time,
 * including periods that passed while nothing ran. The score keeps the start of the running period
 * as text in the preference store; tests write that text directly or move the fake calendar, then
 * compare the value, the stored start and the warnings. Reading Value() applies elapsed periods,
 * whereas currentValue shows only what has already been applied. Once the limit is reached, the
 * stored start is removed.
 */
#include "framework/scoring/rechargeable_score.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../core/key_test_support.h"
#include "framework/core/application_manager.h"
#include "framework/format/calendar_clock.h"

namespace Quillon::Scoring {
namespace {
using Formatting::DateTime;

constexpr int64_t kSecond = Formatting::Duration::TICKS_PER_SECOND;

DateTime At(int64_t secondsAfterStart) {
  DateTime t = *DateTime::FromParts(2026, 12, 17, 18, 0, 0, 0, DateTime::Kind::Utc);
  t.ticks += secondsAfterStart * kSecond;
  return t;
}

std::string Text(DateTime t) { return *Formatting::ToString(t, "G"); }

// Lives: one more every 600 seconds up to 5. The calendar runs with the
// world's frames, from `calendar` seconds after a fixed start.
class RechargeTest : public KeyTest {
 protected:
  RechargeTest() {
    world.SetFrameDelta(0.25f);
    world->Service<Formatting::CalendarClock>().utcNow = [this] { return At(calendar); };
    ApplicationManager::Instance();
    lives.rechargeLimit = 5;
    lives.rechargeValue = 1;
    lives.rechargeTime = 600;
  }
  // Game time and the calendar move on together.
  void Step(int seconds) {
    // The calendar moves first, then four frames of 0.25 s pass, so when a wait ends in the last
    // of them the clock already shows the full second. In the other order, the 600th second would
    // be judged at 599.
    for (int i = 0; i < seconds; ++i) {
      ++calendar;
      world.Step(4);
    }
  }
  bool InstantStored() { return store.HasKey("ScoreUpdateTime7"); }

  int64_t calendar = 0;
  RechargeableScore lives{"Lives", 7};
};

TEST_F(RechargeTest, AFullScoreStoresNoInstantUntilItIsSpent) {
  lives.SetPoints(5);
  EXPECT_EQ(lives.Value(), 5);
  EXPECT_FALSE(InstantStored());

  std::vector<bool> storedAtSave;
  lives.OnScoreChanged.Subscribe([&] { storedAtSave.push_back(InstantStored()); });
  lives.AddPoints(-1);
  // The save inside the change reads the value, and that read starts the period.
  EXPECT_EQ(store.GetString("ScoreUpdateTime7"), Text(At(0)));
  EXPECT_EQ(store.GetInt("Score7", -1), 4);
  Step(599);
  EXPECT_EQ(lives.currentValue, 4);
  Step(1);  // the wait for the period ends on its own
  EXPECT_EQ(lives.currentValue, 5);
  EXPECT_EQ(store.GetInt("Score7", -1), 5);
  EXPECT_FALSE(InstantStored());
}

TEST_F(RechargeTest, CatchesUpOnWholePeriodsAndWaitsForTheRestOfTheCurrentOne) {
  lives.SetPoints(2);
  // 1500 s hold two whole periods of 600 and a rest of 300. The value goes from 2 to 4 in one
  // change, the start moves on by 1200 to -300, and the next life comes after another 300 s.
  store.SetString("ScoreUpdateTime7", Text(At(-1500)));
  int changes = 0;
  lives.OnScoreChanged.Subscribe([&] { ++changes; });
  EXPECT_EQ(lives.Value(), 4);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(store.GetString("ScoreUpdateTime7"), Text(At(-300)));  // two periods later
  Step(299);
  EXPECT_EQ(lives.currentValue, 4);
  Step(1);  // the next period ends 300 seconds on
  EXPECT_EQ(lives.currentValue, 5);
  EXPECT_FALSE(InstantStored());
}

TEST_F(RechargeTest, ReachingTheLimitAnotherWayForgetsTheRunningPeriod) {
  lives.SetPoints(3);
  lives.Value();
  ASSERT_TRUE(InstantStored());
  Step(500);
  lives.SetPoints(5);  // bought: full, no period runs
  EXPECT_FALSE(InstantStored());
  // The clock jumps with no frames run. Had the start at 0 been kept, the 4100 s since then would
  // count as six periods and the lost life would come straight back.
  calendar += 3600;  // an hour later a life is lost: the new period starts now
  lives.AddPoints(-1);
  EXPECT_EQ(lives.Value(), 4);
  EXPECT_EQ(store.GetString("ScoreUpdateTime7"), Text(At(calendar)));
}

TEST_F(RechargeTest, TenPeriodsWhileClosedAreCaughtUpAtTheNextStartUpUpToTheLimit) {
  struct Case {
    int32_t stored, limit, change;
  };
  // Lives refill from 1 up to 5; hunger drains from 8 down to 0.
  for (const Case c : {Case{1, 5, 1}, Case{8, 0, -1}}) {
    engine::HeadlessWorld restarted;
    auto& prefs = dynamic_cast<engine::MemoryPreferenceStore&>(restarted->prefs());
    prefs.SetInt("Score7", c.stored);
    // Ten periods of 60 s and 30 s more. Lives would reach 11 and are held at 5; hunger would
    // reach -2 and is held at 0, so the limit is a ceiling or a floor depending on the sign of the
    // change.
    prefs.SetString("ScoreUpdateTime7", Text(At(-10 * 60 - 30)));
    restarted->Service<Formatting::CalendarClock>().utcNow = [] { return At(0); };
    RechargeableScore score{"Meter", 7};
    score.rechargeLimit = c.limit;
    score.rechargeValue = c.change;
    score.rechargeTime = 60;
    Key* keys[] = {&score};
    Key::InitializeKeys(keys);
    Key::InitializeAll();  // start-up loads the stored value
    EXPECT_EQ(score.Value(), c.limit);
    EXPECT_EQ(prefs.GetInt("Score7", -1), c.limit);
    EXPECT_FALSE(prefs.HasKey("ScoreUpdateTime7"));
    EXPECT_FALSE(score.rechargeRoutine.IsRunning());
  }
}

TEST_F(RechargeTest, PeriodsThatPassedWhileClosedCountOnTheStoredValue) {
  store.SetInt("Score7", 2);
  store.SetString("ScoreUpdateTime7", Text(At(-1500)));
  Register(lives);
  Key::InitializeAll();
  EXPECT_EQ(lives.Value(), 4);
  EXPECT_EQ(store.GetInt("Score7", -1), 4);
}

// The stored start lies some 6.4e10 one-second periods back; times INT32_MAX that exceeds even 64
// bits, so a plain product would overflow. Two periods are enough to climb from -INT32_MAX to
// INT32_MAX.
TEST_F(RechargeTest, AStartFromLongAgoFillsWithoutOverflow) {
  lives.rechargeLimit = INT32_MAX;
  lives.rechargeValue = INT32_MAX;
  lives.rechargeTime = 1;
  lives.SetPoints(-INT32_MAX);
  store.SetString("ScoreUpdateTime7", "1/1/0001 00:00:00");
  EXPECT_EQ(lives.Value(), INT32_MAX);
}

TEST_F(RechargeTest, UnreadableStoredStartCountsAsNoneWithAWarning) {
  lives.SetPoints(1);
  for (const char* text : {"yesterday", "", "13/45/2026 99:00:00"}) {
    // Cleared in each round so that a warning from an earlier text cannot satisfy this one's
    // check.
    logs.Clear();
    store.SetString("ScoreUpdateTime7", text);
    EXPECT_EQ(lives.Value(), 1) << text;
    EXPECT_EQ(store.GetString("ScoreUpdateTime7"), Text(At(calendar))) << text;
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "The stored recharge start \"" + std::string(text) +
                                                             "\" of Lives under ScoreUpdateTime7 is not a "
                                                             "date; the recharge starts again from now"))
        << text;
  }
}

TEST_F(RechargeTest, SaveDataCarriesTheInstantAndRestoresOnlyReadableOnes) {
  lives.SetPoints(3);
  lives.Value();
  SaveDataMap data;
  lives.GetSaveData(data);
  EXPECT_EQ(data.at("ScoreUpdateTime7"), (SaveDataKeyValuePair{"Lives", Text(At(0))}));
  EXPECT_EQ(data.at("Score7"), (SaveDataKeyValuePair{"Lives", 3}));

  // 700 s hold one whole period, so the restored 1 becomes 2.
  lives.SetSaveData({{"Score7", {"Lives", 1}}, {"ScoreUpdateTime7", {"Lives", Text(At(-700))}}});
  EXPECT_EQ(lives.Value(), 2);
  lives.SetSaveData({{"Score7", {"Lives", 1}}, {"ScoreUpdateTime7", {"Lives", std::string("soon")}}});
  EXPECT_TRUE(
      logs.Contains(engine::LogLevel::Warning,
                    "The restored recharge start \"soon\" of Lives under ScoreUpdateTime7 is not a date; "
                    "the recharge starts again from now"));
  EXPECT_EQ(lives.Value(), 1);
  EXPECT_EQ(store.GetString("ScoreUpdateTime7"), Text(At(0)));  // started again from now
  // Restoring a full score without an instant also removes the start left from the restore before
  // it.
  lives.SetSaveData({{"Score7", {"Lives", 5}}});
  EXPECT_EQ(lives.Value(), 5);
  EXPECT_FALSE(InstantStored());
}

}  // namespace
}  // namespace Quillon::Scoring
