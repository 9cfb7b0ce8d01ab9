/*
 * Keeps typed values in a hash map, one per key. The typed getters go through Find and then check
 * the stored type, so nothing is converted between types.
 */
#include "engine/storage/preference_entries.h"

#include <bit>
#include <functional>

namespace engine {

PreferenceType TypeOf(const PreferenceValue& value) {
  switch (value.index()) {
    case 0:
      return PreferenceType::Int;
    case 1:
      return PreferenceType::Float;
    default:
      return PreferenceType::String;
  }
}

bool SameValue(const PreferenceValue& a, const PreferenceValue& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    // Plain float comparison would call a NaN different from itself, so storing the same NaN again
    // would look like a change.
    return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
  }
  return a == b;
}

size_t PreferenceEntries::KeyHash::operator()(std::string_view key) const noexcept {
  // Hashing through a view gives stored strings and looked-up views the same hash, so a lookup
  // builds no temporary string.
  return std::hash<std::string_view>{}(key);
}

const PreferenceValue* PreferenceEntries::Find(std::string_view key) const {
  auto it = entries_.find(key);
  // The pointer stays valid while other keys are added, but not once this entry is erased.
  return it == entries_.end() ? nullptr : &it->second;
}

void PreferenceEntries::Set(std::string_view key, PreferenceValue value) {
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Overwriting may also change the entry's type, and it keeps the existing key without
    // allocating a new one.
    it->second = std::move(value);
  } else {
    entries_.emplace(std::string(key), std::move(value));
  }
}

bool PreferenceEntries::Erase(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

int32_t PreferenceEntries::GetInt(std::string_view key, int32_t defaultValue) const {
  const PreferenceValue* value = Find(key);
  const int32_t* i = value ? std::get_if<int32_t>(value) : nullptr;
  return i ? *i : defaultValue;
}

float PreferenceEntries::GetFloat(std::string_view key, float defaultValue) const {
  const PreferenceValue* value = Find(key);
  // The type must match exactly: an entry holding the int 5 answers the default here, not 5.0.
  const float* f = value ? std::get_if<float>(value) : nullptr;
  return f ? *f : defaultValue;
}

std::string PreferenceEntries::GetString(std::string_view key, std::string_view defaultValue) const {
  const PreferenceValue* value = Find(key);
  const std::string* s = value ? std::get_if<std::string>(value) : nullptr;
  return s ? *s : std::string(defaultValue);
}

}  // namespace engine
