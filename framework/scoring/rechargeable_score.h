#pragma once
// A score that refills (or drains) itself over real time: `rechargeValue`
// per `rechargeTime` seconds until it reaches `rechargeLimit` (lives,
// energy). The start of the running period is stored as text under
// "ScoreUpdateTime" + id, so periods that pass while the game is closed are
// caught up at the next read of Value.
//
// The instant is the invariant culture's general date and long time in UTC
// ("12/17/2026 18:54:06", the form DateTimeTimer keeps); stored text that is
// not a readable instant counts as none, with a warning, and is replaced.
// Now comes from the world's Formatting::CalendarClock.
//
// Every read and write of Value brings the value up to date first and
// replaces the wait for the next period (a routine on the application
// manager, on game time) — from the first write on (the load at start-up):
// before it there is no value to count periods on. A score that is full
// keeps no period start, so time spent full never counts as recharge time.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/routine/routine.h"
#include "framework/format/format.h"
#include "framework/scoring/score.h"

namespace Quillon::Scoring {

class RechargeableScore : public Score {
 public:
  static constexpr const char* PREFS_PREFIX = "ScoreUpdateTime";

  int32_t currentValue = 0;
  int32_t rechargeLimit = 0;
  int32_t rechargeTime = 1;   // seconds per period, at least 1
  int32_t rechargeValue = 0;  // change per period; 0 switches recharging off
  engine::RoutineRef rechargeRoutine;

  using Score::Score;

  int32_t Value() override;
  void SetValue(int32_t value) override;
  // Catches up on whole periods since the stored start and schedules the next.
  void UpdateValue();
  const std::string& UpdateTimePrefsKey();
  // The stored start of the running period, if one is stored and readable.
  std::optional<Formatting::DateTime> StoredInstant();

  void Initialize() override;
  void GetSaveData(SaveDataMap& data) override;
  void SetSaveData(const SaveDataMap& data) override;
  bool OnFieldsWritten(std::string& field, std::string& message) override;

 private:
  bool Recharging() const;
  void StoreInstant(Formatting::DateTime start);
  void ScheduleUpdate(int64_t seconds);

  std::string cachedUpdateTimePrefsKey;
  std::string instantText_;  // reused when writing the instant
  bool valueSet_ = false;
};

}  // namespace Quillon::Scoring
