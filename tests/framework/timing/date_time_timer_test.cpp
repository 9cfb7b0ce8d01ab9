// The persisted real-time count-down: its start survives a restart of the
// world through the preference store, in one fixed text form.
#include "framework/timing/date_time_timer.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/storage/sqlite_preference_store.h"
#include "engine/testing/headless_world.h"
#include "framework/persistence/persistent_data.h"
#include "support/temp_dir.h"

namespace Quillon::Timing {
namespace {
using Formatting::DateTime;

constexpr int64_t kSecond = Formatting::Duration::TICKS_PER_SECOND;
constexpr const char* kKey = "GiftTime";

// 2026-12-17 18:54:06 UTC plus `seconds`.
DateTime At(int64_t seconds) {
  DateTime t = *DateTime::FromParts(2026, 12, 17, 18, 54, 6, 0, DateTime::Kind::Utc);
  t.ticks += seconds * kSecond;
  return t;
}

// One run of the game: a world on the preference file, its calendar pinned
// at `now`, and an hour-long gift timer.
struct Session {
  engine::HeadlessWorld h;
  DateTimeTimer timer;
  Session(const std::string& prefsFile, int64_t now) {
    h->SetPreferenceStore(std::make_unique<engine::SqlitePreferenceStore>(prefsFile));
    h->Service<CalendarClock>().utcNow = [now] { return At(now); };
    timer.preferenceKey = kKey;
    timer.timeInSeconds = 3600;
  }
};

TEST(DateTimeTimer, ItsStartSurvivesARestartOfTheWorld) {
  test_support::TempDir dir;
  const std::string prefs = dir.File("prefs.db");
  {
    Session first(prefs, 0);
    first.timer.StartTimer();
    EXPECT_EQ(PersistentData::GetString(kKey), "12/17/2026 18:54:06");
    EXPECT_FLOAT_EQ(first.timer.TimeValue(), 3600);
    ASSERT_TRUE(PersistentData::Save());
  }
  {
    Session second(prefs, 1200);  // reloaded twenty minutes later
    EXPECT_FLOAT_EQ(second.timer.TimeValue(), 2400);
    second.timer.PunchTimer(600);
    EXPECT_FLOAT_EQ(second.timer.TimeValue(), 1800);
    ASSERT_TRUE(PersistentData::Save());
  }
  Session third(prefs, 4200);  // an hour and ten minutes after the start
  EXPECT_EQ(third.timer.TimeValue(), 0);
  EXPECT_TRUE(third.h.logs().Messages(engine::LogLevel::Warning).empty());
}

// What a stored text means: the fixed form and the older 12-hour form are
// read; anything else is no stored start (a warning) and is replaced.
TEST(DateTimeTimer, StoredTextsInEitherFormAreReadAndUnreadableOnesStartAgain) {
  struct Case {
    const char* stored;
    bool defaultTimeIsNow;
    float remaining;    // at 18:54:06 + 600 s
    const char* after;  // the stored text once read
    bool warned;
  };
  const Case cases[] = {
      {"12/17/2026 18:54:06", false, 3000, "12/17/2026 18:54:06", false},
      {"12/17/2026 6:54:06 PM", false, 3000, "12/17/2026 6:54:06 PM", false},
      {"12/17/2026 7:04:06 PM", false, 3600, "12/17/2026 7:04:06 PM", false},
      {"12/17/2026 12:04:06 AM", false, 0, "12/17/2026 12:04:06 AM", false},  // midnight, long ago
      {"not a date", false, 0, "01/01/0001 00:00:00", true},
      {"12/17/2026 25:54:06", true, 3600, "12/17/2026 19:04:06", true},
      {"", true, 3600, "12/17/2026 19:04:06", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    engine::HeadlessWorld h;
    h->Service<CalendarClock>().utcNow = [] { return At(600); };
    PersistentData::SetString(kKey, c.stored);
    DateTimeTimer timer;
    timer.preferenceKey = kKey;
    timer.timeInSeconds = 3600;
    timer.defaultTimeIsNow = c.defaultTimeIsNow;
    EXPECT_FLOAT_EQ(timer.TimeValue(), c.remaining);
    EXPECT_EQ(PersistentData::GetString(kKey), c.after);
    EXPECT_EQ(h.logs().Messages(engine::LogLevel::Warning).size(), c.warned ? 1u : 0u);
  }
}

TEST(DateTimeTimer, WithoutAStoredStartItIsOverOrStartsNowAndStoresIt) {
  for (bool now : {false, true}) {
    engine::HeadlessWorld h;
    h->Service<CalendarClock>().utcNow = [] { return At(0); };
    DateTimeTimer timer;
    timer.preferenceKey = kKey;
    timer.timeInSeconds = 3600;
    timer.defaultTimeIsNow = now;
    EXPECT_FLOAT_EQ(timer.TimeValue(), now ? 3600 : 0);
    EXPECT_EQ(PersistentData::GetString(kKey), now ? "12/17/2026 18:54:06" : "01/01/0001 00:00:00");
    EXPECT_THROW(timer.PauseTimer(), std::logic_error);
    EXPECT_THROW(timer.StopTimer(), std::logic_error);
  }
}

}  // namespace
}  // namespace Quillon::Timing
