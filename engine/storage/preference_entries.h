#pragma once
// The in-memory table of typed preference entries. MemoryPreferenceStore is
// just this table; SqlitePreferenceStore keeps one as a mirror of its database
// so reads never touch the disk and unchanged writes can be skipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "engine/storage/preference_store.h"

namespace engine {

// Alternative order matches PreferenceType: Int, Float, String.
using PreferenceValue = std::variant<int32_t, float, std::string>;

PreferenceType TypeOf(const PreferenceValue& value);

// True when both hold the same type and the same value. Floats compare by
// bit pattern, so -0.0 differs from 0.0 and a NaN equals the same NaN.
bool SameValue(const PreferenceValue& a, const PreferenceValue& b);

class PreferenceEntries {
 public:
  const PreferenceValue* Find(std::string_view key) const;
  void Set(std::string_view key, PreferenceValue value);
  // Answers whether an entry was removed.
  bool Erase(std::string_view key);
  void Clear() { entries_.clear(); }
  size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

  // Typed reads: an absent entry or one of another type answers the default.
  int32_t GetInt(std::string_view key, int32_t defaultValue) const;
  float GetFloat(std::string_view key, float defaultValue) const;
  std::string GetString(std::string_view key, std::string_view defaultValue) const;

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept;
  };
  std::unordered_map<std::string, PreferenceValue, KeyHash, std::equal_to<>> entries_;
};

}  // namespace engine
