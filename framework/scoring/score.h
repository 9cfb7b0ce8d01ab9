#pragma once
// A saved integer counter (run score, money, experience, ...). Every change
// clamps the value to -maxValue ... +maxValue, tells the OnScoreChanged
// listeners and then, with saveOnChange, stores it under "Score" + id.
#include <climits>
#include <string>

#include "engine/core/callback_list.h"
#include "framework/core/key_state.h"
#include "framework/core/points.h"
#include "framework/persistence/save_data.h"

namespace Quillon::Scoring {

class Score : public StateKey, public IPoints, public ISaveData {
 public:
  static constexpr const char* PREFS_PREFIX = "Score";

  bool hasSaveData = false;
  bool saveOnChange = true;
  int32_t defaultValue = 0;
  int32_t maxValue = INT32_MAX;
  engine::CallbackList<> OnScoreChanged;

  Score() = default;
  Score(std::string assetName, int32_t keyId) : StateKey(std::move(assetName), keyId) {}
  Score(const Score& other);

  int32_t Value() override { return value_; }
  virtual void SetValue(int32_t value) { value_ = value; }
  void AddPoints(int32_t points) override;
  void SetPoints(int32_t points) override;
  // Adds `points` once after `seconds` of game time, on the application
  // manager (the caller need not stay alive).
  void AddPointsAfterSeconds(int32_t points, float seconds);
  virtual void Reset() { SetPoints(defaultValue); }

  const std::string& PrefsKey();
  // The stored value, or defaultValue when nothing is stored.
  int32_t SavedValue();

  void Load() override;
  void Save() override;
  void Initialize() override;
  void Awake() override;
  bool ApplyPatch() override;

  bool HasSaveData() const override { return hasSaveData; }
  void GetSaveData(SaveDataMap& data) override;
  void SetSaveData(const SaveDataMap& data) override;

 protected:
  // Listeners, then the save.
  virtual void ScoreChanged();
  int32_t Clamp(int64_t value) const;

 private:
  int32_t value_ = 0;
  std::string cachedPrefsKey;
};

}  // namespace Quillon::Scoring
