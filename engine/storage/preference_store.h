#pragma once
// Typed key-value preference store: 32-bit int, 32-bit float and string
// entries under case-sensitive string keys. Reading an entry of another type
// answers the default. Implementations: SqlitePreferenceStore (the player's
// data folder, durable writes) and MemoryPreferenceStore (tests).
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class PreferenceType { Int = 1, Float = 2, String = 3 };

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;

  // Each setter answers false (after logging an error) when the value could
  // not be stored durably; the previous stored value is then kept.
  virtual bool SetInt(std::string_view key, int32_t value) = 0;
  virtual bool SetFloat(std::string_view key, float value) = 0;
  virtual bool SetString(std::string_view key, std::string_view value) = 0;

  virtual bool HasKey(std::string_view key) const = 0;
  virtual bool DeleteKey(std::string_view key) = 0;
  virtual bool DeleteAll() = 0;
};

}  // namespace engine
