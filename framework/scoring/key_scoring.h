#pragma once
// A tally of points per key, each an int32 or a float depending on the
// AddPoints that made it. Never clamped, never announced, never stored: its
// asset must have autoLoad and saveOnChange off.
#include <unordered_map>
#include <variant>
#include <vector>

#include "framework/scoring/score.h"

namespace Quillon::Scoring {

class KeyScoring : public Score {
 public:
  using Score::AddPoints;
  // Entries are found by the key's id.
  std::unordered_map<int32_t, std::variant<int32_t, float>> scores;

  // The sum of the int32 entries (float entries are not counted).
  int32_t Value() override;
  std::vector<Key*> Keys() const;
  void AddPoints(Key& key, int32_t points);
  void AddPoints(Key& key, float points);
  void Reset() override { scores.clear(); }
  // The entry of a key that has one of that kind (std::bad_variant_access
  // or std::out_of_range otherwise: an error of the caller).
  int32_t GetIntValue(const Key& key) const { return std::get<int32_t>(scores.at(key.id)); }
  float GetFloatValue(const Key& key) const { return std::get<float>(scores.at(key.id)); }

  // Throw std::logic_error "Saving and loading is not possible with Key Scoring".
  void Load() override;
  void Save() override;
};

}  // namespace Quillon::Scoring
