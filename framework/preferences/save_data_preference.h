#pragma once
// A key asset that mirrors one preference entry into the profile save data.
#include <cstdint>
#include <string>

#include "framework/core/key.h"
#include "framework/persistence/save_data.h"

namespace Quillon {

class PreferenceSaveData : public Key, public ISaveData {
 public:
  enum class ValueType : int { String = 0, Int = 1, Float = 2 };

  bool hasSaveData = false;
  std::string prefsKey;
  ValueType valueType = ValueType::String;
  int32_t defaultIntValue = 0;
  float defaultFloatValue = 0;
  std::string defaultStringValue;

  using Key::Key;

  bool HasSaveData() const override { return hasSaveData; }
  // data[prefsKey] = (Name, the stored value read with the default of valueType).
  void GetSaveData(SaveDataMap& data) override;
  // Stores the map's value converted to valueType, or the default when the map lacks prefsKey.
  void SetSaveData(const SaveDataMap& data) override;
};

}  // namespace Quillon
