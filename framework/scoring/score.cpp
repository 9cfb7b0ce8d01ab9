#include "framework/scoring/score.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/routine/routine.h"
#include "framework/core/application_manager.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon::Scoring {
namespace {
// A lambda without captures (its arguments live in the routine's frame), not a
// free function: clang 14 cannot assemble a free or static coroutine under the
// function sanitizer (the resume part lands in another section than the
// prologue data it copies from the ramp).
constexpr auto kAddLater = [](engine::Ref<Score> score, int32_t points, float seconds) -> engine::Routine {
  co_await engine::WaitForSeconds(seconds);
  if (Score* target = score.get()) target->AddPoints(points);
};
}  // namespace

Score::Score(const Score& other)
    : StateKey(other),
      hasSaveData(other.hasSaveData),
      saveOnChange(other.saveOnChange),
      defaultValue(other.defaultValue),
      maxValue(other.maxValue) {}

int32_t Score::Clamp(int64_t value) const {
  const int64_t limit = maxValue < 0 ? -int64_t{maxValue} : int64_t{maxValue};
  return static_cast<int32_t>(std::clamp(value, -limit, limit));
}

void Score::AddPoints(int32_t points) {
  // 32-bit addition, as the value is stored; a sum past the 32-bit range
  // wraps before the clamp just as the stored integer would.
  const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(Value()) + static_cast<uint32_t>(points));
  SetValue(Clamp(sum));
  ScoreChanged();
}

void Score::SetPoints(int32_t points) {
  SetValue(Clamp(points));
  ScoreChanged();
}

void Score::AddPointsAfterSeconds(int32_t points, float seconds) {
  if (ApplicationManager* host = ApplicationManager::Instance())
    host->StartRoutine(kAddLater(engine::Ref<Score>(this), points, seconds));
}

void Score::ScoreChanged() {
  OnScoreChanged.Invoke();
  if (saveOnChange) Save();
}

const std::string& Score::PrefsKey() {
  if (cachedPrefsKey.empty()) cachedPrefsKey = PREFS_PREFIX + std::to_string(id);
  return cachedPrefsKey;
}

int32_t Score::SavedValue() { return PersistentData::GetInt(PrefsKey(), defaultValue); }

void Score::Load() { SetPoints(SavedValue()); }

void Score::Save() { PersistentData::SetInt(PrefsKey(), Value()); }

void Score::Initialize() {
  cachedPrefsKey.clear();  // the id may have changed since
  StateKey::Initialize();
}

void Score::Awake() {
  if (!autoLoad) SetPoints(defaultValue);
}

bool Score::ApplyPatch() {
  if (!StateKey::ApplyPatch()) return false;
  if (auto* target = GetKey<Score>(id); target && target != this) {
    target->saveOnChange = saveOnChange;
    target->defaultValue = defaultValue;
    target->maxValue = maxValue;
  }
  return true;
}

void Score::GetSaveData(SaveDataMap& data) { data[PrefsKey()] = SaveDataKeyValuePair{Name(), SavedValue()}; }

void Score::SetSaveData(const SaveDataMap& data) {
  if (!data.count(PrefsKey())) {
    SetPoints(defaultValue);
    return;
  }
  if (std::optional<int32_t> restored = RestoredInt(data, PrefsKey(), defaultValue)) SetPoints(*restored);
}

}  // namespace Quillon::Scoring

using Quillon::Scoring::Score;
REFLECT_TYPE(Score, Quillon::StateKey) {
  type.Property(
      "Value", [](const Score& s) { return const_cast<Score&>(s).Value(); },
      [](Score& s, int32_t v) { s.SetValue(v); });
  type.ReadOnly("SavedValue", [](const Score& s) { return const_cast<Score&>(s).SavedValue(); });
  type.ReadOnly("PrefsKey", [](const Score& s) { return const_cast<Score&>(s).PrefsKey(); });
  type.Field("hasSaveData", &Score::hasSaveData);
  type.Field("saveOnChange", &Score::saveOnChange);
  type.Field("defaultValue", &Score::defaultValue);
  type.Field("maxValue", &Score::maxValue);
  type.Operation("AddPoints", [](Score& s, int32_t points) { s.AddPoints(points); });
  type.Operation("SetPoints", [](Score& s, int32_t points) { s.SetPoints(points); });
  type.Operation<&Score::AddPointsAfterSeconds>("AddPointsAfterSeconds");
  type.Operation("Reset", [](Score& s) { s.Reset(); });
  type.Operation("Load", [](Score& s) { s.Load(); });
  type.Operation("Save", [](Score& s) { s.Save(); });
}
