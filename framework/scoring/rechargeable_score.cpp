/*
 * Works out the score from the clock instead of ticking it. UpdateValue compares now with the
 * stored period start, adds the whole periods that have passed, moves the start on by exactly
 * those periods and schedules a wake-up for the next one. Value and SetValue both run it first,
 * and the scheduled routine runs it when nobody reads the score. The stored start, `currentValue`
 * and `rechargeRoutine` have to change together: a full score has neither a start nor a waiting
 * routine.
 */
#include "framework/scoring/rechargeable_score.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "framework/core/application_manager.h"
#include "framework/format/calendar_clock.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon::Scoring {
namespace {
using Formatting::DateTime;

// A lambda without captures rather than a free coroutine (see score.cpp).
constexpr auto kUpdateAfter = [](engine::Ref<RechargeableScore> self, float seconds) -> engine::Routine {
  co_await engine::WaitForSeconds(seconds);
  // The routine holds a Ref and looks the score up again after the wait, because the score may be
  // gone by then.
  if (RechargeableScore* score = self.get()) {
    score->rechargeRoutine = {};  // this routine ends here: the update schedules the next
    score->UpdateValue();
  }
};

DateTime Now() { return engine::World::Current().Service<Formatting::CalendarClock>().UtcNow(); }
}  // namespace

int32_t RechargeableScore::Value() {
  UpdateValue();
  return currentValue;
}

void RechargeableScore::SetValue(int32_t value) {
  // Periods that ended under the old value are settled before it is overwritten; otherwise they
  // would be counted on the new value.
  UpdateValue();
  currentValue = value;
  valueSet_ = true;
}

bool RechargeableScore::Recharging() const {
  // A value already past the limit counts as full as well: with limit 5 and +1 per period, 7 stays
  // 7 and is not pulled back to 5.
  if (rechargeValue > 0) return currentValue < rechargeLimit;
  if (rechargeValue < 0) return currentValue > rechargeLimit;
  return false;
}

const std::string& RechargeableScore::UpdateTimePrefsKey() {
  if (cachedUpdateTimePrefsKey.empty()) cachedUpdateTimePrefsKey = PREFS_PREFIX + std::to_string(id);
  return cachedUpdateTimePrefsKey;
}

std::optional<DateTime> RechargeableScore::StoredInstant() {
  const std::string& key = UpdateTimePrefsKey();
  if (!PersistentData::HasKey(key)) return std::nullopt;
  const std::string text = PersistentData::GetString(key);
  if (std::optional<DateTime> start = Formatting::ParseGeneralDate(text)) return start;
  engine::Log::Warning("The stored recharge start \"" + text + "\" of " + Name() + " under " + key +
                       " is not a date; the recharge starts again from now");
  // Without the unreadable text, UpdateValue sees no start and stores a fresh one, so the warning
  // does not come back on each read.
  PersistentData::DeleteKey(key);
  return std::nullopt;
}

void RechargeableScore::StoreInstant(DateTime start) {
  instantText_.clear();
  Formatting::AppendDate(instantText_, start, "G");
  PersistentData::SetString(UpdateTimePrefsKey(), instantText_);
}

void RechargeableScore::ScheduleUpdate(int64_t seconds) {
  // At most one wait is pending: the old one is stopped before a new one starts, and 0 seconds
  // only cancels.
  if (rechargeRoutine.IsRunning())
    if (ApplicationManager* host = ApplicationManager::Instance()) host->StopRoutine(rechargeRoutine);
  rechargeRoutine = {};
  if (seconds <= 0) return;
  if (ApplicationManager* host = ApplicationManager::Instance())
    rechargeRoutine =
        host->StartRoutine(kUpdateAfter(engine::Ref<RechargeableScore>(this), static_cast<float>(seconds)));
}

void RechargeableScore::UpdateValue() {
  // Until the first write (the load at start-up) the value is not known:
  // periods counted on it would be lost when the stored value replaces it.
  if (!valueSet_) return;
  if (!Recharging()) {
    // Full: no period runs. A start left stored would count the time spent
    // full as recharge time once the value drops again.
    ScheduleUpdate(0);
    if (PersistentData::HasKey(UpdateTimePrefsKey())) PersistentData::DeleteKey(UpdateTimePrefsKey());
    return;
  }
  // OnFieldsWritten refuses periods below 1, but the field is public; this keeps the division
  // below from dividing by zero.
  const int64_t period = rechargeTime > 0 ? rechargeTime : 1;
  const std::optional<DateTime> stored = StoredInstant();
  const DateTime now = Now();
  DateTime start = stored ? *stored : now;
  const int64_t elapsed = (now.ticks - start.ticks) / Formatting::Duration::TICKS_PER_SECOND;
  const int64_t periods = elapsed / period;
  // The wait lasts to the end of the running period: with a period of 60 and 150 seconds elapsed,
  // 2 periods are over and 60 * 3 - 150 = 30 seconds remain.
  ScheduleUpdate(period * (periods + 1) - elapsed);
  if (periods > 0) {
    // Moves the start by whole periods and not to now, so the begun period keeps its progress: of
    // 150 seconds, 120 are used up and 30 still count.
    start.ticks += periods * period * Formatting::Duration::TICKS_PER_SECOND;
    // Whole periods to the limit, so that a long absence cannot overflow.
    const int64_t gap = std::llabs(int64_t{rechargeLimit} - currentValue);
    // Not zero here, since Recharging is false for a `rechargeValue` of 0.
    const int64_t step = std::llabs(int64_t{rechargeValue});
    // Rounds the number of periods to the limit up: a gap of 5 with steps of 2 needs (5 + 2 - 1) /
    // 2 = 3. Two periods add 4; three or more land on the limit itself instead of overshooting to
    // 6.
    if (periods < (gap + step - 1) / step) {
      currentValue = static_cast<int32_t>(currentValue + periods * rechargeValue);
      StoreInstant(start);
    } else {
      currentValue = rechargeLimit;
      // Cancels the wait scheduled above, as there is no next period.
      ScheduleUpdate(0);
      PersistentData::DeleteKey(UpdateTimePrefsKey());
    }
    // Must come after the start is stored or deleted: listeners and Save may read Value, which
    // enters UpdateValue again, and the same periods would be added twice.
    ScoreChanged();
  } else if (!stored) {
    // Only a missing start is set to now. A read in the middle of a period leaves the stored one
    // alone, so frequent reads cannot put the recharge off.
    StoreInstant(start);
  }
}

void RechargeableScore::Initialize() {
  cachedUpdateTimePrefsKey.clear();  // the id may have changed since
  Score::Initialize();
}

void RechargeableScore::GetSaveData(SaveDataMap& data) {
  Score::GetSaveData(data);
  const std::string& key = UpdateTimePrefsKey();
  // A full score has no start and so writes no entry; SetSaveData takes the missing entry as the
  // order to delete the key.
  if (PersistentData::HasKey(key)) data[key] = SaveDataKeyValuePair{Name(), PersistentData::GetString(key)};
}

void RechargeableScore::SetSaveData(const SaveDataMap& data) {
  // The base call comes first because writing the value runs UpdateValue, which may store or
  // delete a start itself. The restored start then replaces that.
  Score::SetSaveData(data);
  const std::string& key = UpdateTimePrefsKey();
  const auto entry = data.find(key);
  if (entry == data.end()) {
    PersistentData::DeleteKey(key);
    return;
  }
  const std::string text = SaveDataToText(entry->second.value);
  if (!Formatting::ParseGeneralDate(text)) {
    engine::Log::Warning("The restored recharge start \"" + text + "\" of " + Name() + " under " + key +
                         " is not a date; the recharge starts again from now");
    PersistentData::DeleteKey(key);
    return;
  }
  PersistentData::SetString(key, text);
}

bool RechargeableScore::OnFieldsWritten(std::string& field, std::string& message) {
  if (rechargeTime < 1) {
    field = "rechargeTime";
    message = "a recharge period lasts at least 1 second";
    return false;
  }
  return Score::OnFieldsWritten(field, message);
}

}  // namespace Quillon::Scoring

using Quillon::Scoring::RechargeableScore;
REFLECT_TYPE(RechargeableScore, Quillon::Scoring::Score) {
  type.Field("rechargeLimit", &RechargeableScore::rechargeLimit);
  type.Field("rechargeTime", &RechargeableScore::rechargeTime);
  type.Field("rechargeValue", &RechargeableScore::rechargeValue);
  type.ReadOnly("UpdateTimePrefsKey", [](const RechargeableScore& s) {
    return const_cast<RechargeableScore&>(s).UpdateTimePrefsKey();
  });
  type.Operation("UpdateValue", [](RechargeableScore& s) { s.UpdateValue(); });
}
