#pragma once
// CalendarClock: the date and time of day (UTC) as the running game sees it,
// a world service so that a test can pin it or move it on:
//
//   world.Service<Formatting::CalendarClock>().utcNow = [&] { return start; };
//
// Everything that keeps real dates (recharge periods, real-time timers)
// asks it instead of the machine's clock.
#include <functional>

#include "framework/format/format.h"

namespace Quillon::Formatting {

struct CalendarClock {
  std::function<DateTime()> utcNow = &DateTime::UtcNow;
  DateTime UtcNow() const { return utcNow(); }
};

}  // namespace Quillon::Formatting
