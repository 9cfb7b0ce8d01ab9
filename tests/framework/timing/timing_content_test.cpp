// Timer assets and the components that show or follow them, authored in JSON.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/text.h"
#include "framework/format/calendar_clock.h"
#include "framework/persistence/persistent_data.h"
#include "framework/timing/date_time_timer.h"
#include "framework/timing/timed_object.h"
#include "framework/timing/timer_displays.h"
#include "support/content_errors.h"

namespace Quillon::Timing {
namespace {
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One object carries both followers of the same timer asset, found by its name "GiftWait". The
// window of 0 to 4000 s is wider than the timer's whole hour, so a running wait keeps the gift
// visible.
const char* kGiftScene = R"({ "kind": "scene", "name": "Shop", "objects": [ { "name": "Gift", "components": [
    { "type": "Text" },
    { "type": "TimerDisplay", "fields": { "timer": { "asset": "GiftWait" }, "format": "hh\\:mm\\:ss" } },
    { "type": "TimedObject", "fields": { "timerObject": { "asset": "GiftWait" },
        "timeActiveRange": [0, 4000] } } ] } ] })";

TEST(TimingContent, AnAuthoredGiftWaitIsShownAndFollowed) {
  engine::HeadlessWorld h;
  // Pins the calendar at 19:00:00, which makes the remaining time exact.
  h->Service<CalendarClock>().utcNow = [] {
    return *Formatting::DateTime::FromParts(2026, 12, 17, 19, 0, 0, 0, Formatting::DateTime::Kind::Utc);
  };
  // The start is 5 min 54 s before the pinned time, as if stored by an earlier run. It has to be
  // in place before the scene reads the timer.
  PersistentData::SetString("GiftStart", "12/17/2026 18:54:06");
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  const char* wait = R"({ "kind": "asset", "type": "DateTimeTimer", "name": "GiftWait",
      "fields": { "preferenceKey": "GiftStart", "timeInSeconds": 3600 } })";
  ASSERT_THAT(test_support::ErrorTexts(library.Load({{"wait.json", wait}, {"shop.json", kGiftScene}})),
              IsEmpty());
  h.LoadSceneNow("Shop");
  h.Step();
  engine::SceneObject* gift = h->objects().Find("Gift");
  ASSERT_TRUE(gift);
  // 3600 s less the 354 s gone by leaves 3246 s, or 54 min 6 s. That is more than 0, so the timer
  // has not ended, and it lies inside the window.
  EXPECT_EQ(gift->GetComponent<TimerDisplay>()->Text(), "00:54:06");
  EXPECT_FALSE(gift->GetComponent<TimedObject>()->timerEnd);
  EXPECT_TRUE(gift->activeSelf());
}

// The key is where the timer keeps its start, so a document without one is refused. The error
// names both document and field, and the half-made asset must not remain in the registry under its
// name.
TEST(TimingContent, ADateTimerWithoutItsPreferenceKeyFailsItsDocument) {
  engine::HeadlessWorld h;
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  const char* wait =
      R"({ "kind": "asset", "type": "DateTimeTimer", "name": "Lost", "fields": { "timeInSeconds": 60 } })";
  auto errors = test_support::ErrorTexts(library.Load({{"lost.json", wait}}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("lost.json"));
  EXPECT_THAT(errors[0], HasSubstr("preferenceKey"));
  EXPECT_EQ(assets.Find("Lost"), nullptr);
}

}  // namespace
}  // namespace Quillon::Timing
