/*
 * Tallies points in a map from key id to a number, where the first AddPoints for a key settles
 * whether its entry is an int32 or a float.
 */
#include "framework/scoring/key_scoring.h"

#include <stdexcept>

#include "engine/reflect/type_builder.h"

namespace Quillon::Scoring {

int32_t KeyScoring::Value() {
  int32_t sum = 0;
  for (const auto& [id, entry] : scores)
    if (const int32_t* points = std::get_if<int32_t>(&entry)) sum += *points;
  return sum;
}

std::vector<Key*> KeyScoring::Keys() const {
  std::vector<Key*> keys;
  // Ids that no longer resolve to a key are skipped, and the order is that of the hash map.
  for (const auto& [id, entry] : scores)
    if (Key* key = GetKey(id)) keys.push_back(key);
  return keys;
}

void KeyScoring::AddPoints(Key& key, int32_t points) {
  // Starts a new key at 0 and leaves an existing entry alone; if that entry is a float, these
  // points are not added.
  auto [it, added] = scores.try_emplace(key.id, int32_t{0});
  if (int32_t* entry = std::get_if<int32_t>(&it->second)) *entry += points;
}

void KeyScoring::AddPoints(Key& key, float points) {
  auto [it, added] = scores.try_emplace(key.id, 0.0f);
  if (float* entry = std::get_if<float>(&it->second)) *entry += points;
}

void KeyScoring::Load() { throw std::logic_error("Saving and loading is not possible with Key Scoring"); }
void KeyScoring::Save() { throw std::logic_error("Saving and loading is not possible with Key Scoring"); }

}  // namespace Quillon::Scoring

using Quillon::Scoring::KeyScoring;
REFLECT_TYPE(KeyScoring, Quillon::Scoring::Score) {}
