#pragma once
// DateTimeTimer: a real-time count-down whose start is kept in the
// preference store, so that it goes on across restarts (free-gift waits).
//
// The start is stored as text in one fixed culture, the invariant one's
// general date and long time in UTC ("12/17/2026 18:54:06"); the reader also
// takes the 12-hour form with AM/PM ("12/17/2026 6:54:06 PM") that older
// saves may hold. A stored text that is neither counts as no stored start
// (with a warning) and is replaced. Sub-second precision is not kept.
//
// The current time comes from the world's CalendarClock, which a test can pin.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/asset.h"
#include "framework/format/calendar_clock.h"
#include "framework/format/format.h"
#include "framework/timing/timer_interfaces.h"

namespace Quillon::Timing {

// The date and time of day of the current world (UTC): one clock for every
// real date of the game (recharging scores read it too).
using CalendarClock = Formatting::CalendarClock;

class DateTimeTimer : public engine::AssetOf<DateTimeTimer>, public ITimer {
 public:
  bool defaultTimeIsNow = false;
  std::string preferenceKey;
  float timeInSeconds = 0;
  std::optional<Formatting::DateTime> storedTime;  // cache of the stored start

  // The stored start: read from the preference on first use; with none,
  // now (defaultTimeIsNow) or the earliest date, which is then stored.
  Formatting::DateTime StoredTime();
  void SetStoredTime(Formatting::DateTime start);

  // timeInSeconds minus the seconds since the start, not below 0.
  float TimeValue() const override;
  void StartTimer() override;
  // The start moves `value` seconds earlier: `value` less remains.
  void PunchTimer(float value);
  // Not supported: they throw std::logic_error.
  void PauseTimer() override;
  void StopTimer() override;

  bool OnFieldsWritten(std::string& field, std::string& message) override;

 private:
  static Formatting::DateTime Now();
};

}  // namespace Quillon::Timing
