#pragma once
// The save-data exchange: the map from preference key to (owner's display
// name, stored value) that mirrors selected preference entries into the
// online profile. Owners (ISaveData) add their entries to a map to save and
// write their preference keys back from a map to restore; an owner whose
// keys the map lacks writes its defaults.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Quillon {

class Key;

// An integer, a float or a string as an owner wrote it; after a round trip
// through JSON numbers arrive as int64 or double. Restoring converts each to
// the type the owner stores.
using SaveDataValue = std::variant<std::monostate, int32_t, float, int64_t, double, std::string>;

struct SaveDataKeyValuePair {
  std::string key;  // the display name of the owner
  SaveDataValue value;
  friend bool operator==(const SaveDataKeyValuePair&, const SaveDataKeyValuePair&) = default;
};

using SaveDataMap = std::map<std::string, SaveDataKeyValuePair, std::less<>>;

class ISaveData {
 public:
  virtual ~ISaveData() = default;
  virtual bool HasSaveData() const = 0;
  virtual void GetSaveData(SaveDataMap& data) = 0;
  virtual void SetSaveData(const SaveDataMap& data) = 0;
};

// An object that saves through the saved-data operations of a key.
class ISaveable {
 public:
  virtual ~ISaveable() = default;
  virtual void Save(Key& id) = 0;
  virtual void Load(Key& id) = 0;
  virtual void Clear(Key& id) = 0;
};

// The value for `prefsKey` as the type an owner stores, or `fallback` when
// the map lacks the key. None converts to 0 (or the empty text); numbers are
// rounded half to even. A value with no such form (text that is no number, a
// number out of range) logs the error "Save data value for <prefsKey> cannot
// be converted to <type>: <value>" and answers nullopt: the caller then
// keeps what it has stored.
std::optional<int32_t> RestoredInt(const SaveDataMap& data, std::string_view prefsKey, int32_t fallback);
std::optional<float> RestoredFloat(const SaveDataMap& data, std::string_view prefsKey, float fallback);
std::string RestoredString(const SaveDataMap& data, std::string_view prefsKey, std::string_view fallback);

// Single conversions (nullopt when the value has no such form).
std::optional<int32_t> SaveDataToInt32(const SaveDataValue& value);
std::optional<float> SaveDataToFloat(const SaveDataValue& value);
std::string SaveDataToText(const SaveDataValue& value);

}  // namespace Quillon
