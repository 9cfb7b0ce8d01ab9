/*
 * Derives the remaining time from a stored start and the clock, so time keeps running without
 * updates. StoredTime supplies the start from memory, from the preferences or from the default,
 * and SetStoredTime is the one place that writes both copies. StartTimer and PunchTimer merely
 * move the start; TimeValue turns it into seconds left.
 */
#include "framework/timing/date_time_timer.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon::Timing {
namespace {

using Formatting::DateTime;

// The form the start is stored in: UTC, whole seconds.
constexpr std::string_view kStoredForm = "G";

// The stored text has no fractions of a second. Cutting them here keeps the start in memory equal
// to the one read back later.
DateTime WholeSeconds(DateTime t) {
  t.ticks -= t.ticks % Formatting::Duration::TICKS_PER_SECOND;
  t.kind = DateTime::Kind::Utc;
  return t;
}

}  // namespace

DateTime DateTimeTimer::Now() { return engine::World::Current().Service<CalendarClock>().UtcNow(); }

DateTime DateTimeTimer::StoredTime() {
  if (storedTime) return *storedTime;
  if (PersistentData::HasKey(preferenceKey)) {
    const std::string text = PersistentData::GetString(preferenceKey);
    if (std::optional<DateTime> read = Formatting::ParseGeneralDate(text)) {
      storedTime = *read;
      return *storedTime;
    }
    engine::Log::Warning("The stored start \"" + text + "\" of " + GetName() + " under " + preferenceKey +
                         " is not a date; it starts again");
  }
  // Also overwrites unreadable text, so the warning is given once. DateTime::MinValue lies so far
  // back that a timer of ordinary length reads as already over, while Now() starts the full time.
  SetStoredTime(defaultTimeIsNow ? Now() : DateTime::MinValue());
  return *storedTime;
}

void DateTimeTimer::SetStoredTime(DateTime start) {
  storedTime = WholeSeconds(start);
  std::string text;
  Formatting::AppendDate(text, *storedTime, kStoredForm);
  PersistentData::SetString(preferenceKey, text);
}

float DateTimeTimer::TimeValue() const {
  auto* self = const_cast<DateTimeTimer*>(this);  // reading may store the first start
  const double elapsed =
      static_cast<double>(Now().ticks - self->StoredTime().ticks) / Formatting::Duration::TICKS_PER_SECOND;
  // With 300 seconds set and a start 120 seconds ago, 180 remain; from 300 seconds on the result
  // stays 0.
  return static_cast<float>(std::max(0.0, static_cast<double>(timeInSeconds) - elapsed));
}

void DateTimeTimer::StartTimer() { SetStoredTime(Now()); }

void DateTimeTimer::PunchTimer(float value) {
  DateTime start = StoredTime();
  // Moving the start back shortens the remaining time: 180 seconds left and a punch of 30 leave
  // 150, and a negative value adds time. The clamp keeps the start within the range a DateTime can
  // hold.
  start.ticks = std::clamp<int64_t>(
      start.ticks - static_cast<int64_t>(static_cast<double>(value) * Formatting::Duration::TICKS_PER_SECOND),
      0, DateTime::MAX_TICKS);
  SetStoredTime(start);
}

// The time left follows from the clock alone, so there is no running state to halt; callers get an
// exception.
void DateTimeTimer::PauseTimer() { throw std::logic_error("PauseTimer is not supported by a DateTimeTimer"); }

void DateTimeTimer::StopTimer() { throw std::logic_error("StopTimer is not supported by a DateTimeTimer"); }

bool DateTimeTimer::OnFieldsWritten(std::string& field, std::string& message) {
  if (preferenceKey.empty()) {
    field = "preferenceKey";
    message = "a date timer needs the preference key its start is stored under";
    return false;
  }
  return true;
}

}  // namespace Quillon::Timing

using Quillon::Timing::DateTimeTimer;
REFLECT_TYPE(DateTimeTimer, engine::Asset) {
  type.Field("defaultTimeIsNow", &DateTimeTimer::defaultTimeIsNow);
  type.Field("preferenceKey", &DateTimeTimer::preferenceKey);
  type.Field("timeInSeconds", &DateTimeTimer::timeInSeconds);
  // Only starting and punching are offered as operations; pausing and stopping, which throw, are
  // not registered.
  type.Operation<&DateTimeTimer::StartTimer>("StartTimer");
  type.Operation<&DateTimeTimer::PunchTimer>("PunchTimer");
}
