/*
 * Copies one preference between the persistent store and the profile's save map, in both
 * directions. `valueType` selects the typed reader, writer and default, and `prefsKey` serves as
 * the key on both sides, so the two stay matched.
 */
#include "framework/preferences/save_data_preference.h"

#include "engine/reflect/type_builder.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon {

void PreferenceSaveData::GetSaveData(SaveDataMap& data) {
  SaveDataValue value;
  switch (valueType) {
    case ValueType::Int:
      value = PersistentData::GetInt(prefsKey, defaultIntValue);
      break;
    case ValueType::Float:
      value = PersistentData::GetFloat(prefsKey, defaultFloatValue);
      break;
    case ValueType::String:
      value = PersistentData::GetString(prefsKey, defaultStringValue);
      break;
  }
  // Assigning replaces an entry already there, so of two assets with the same `prefsKey` the one
  // asked last decides what is saved.
  data[prefsKey] = SaveDataKeyValuePair{Name(), std::move(value)};
}

void PreferenceSaveData::SetSaveData(const SaveDataMap& data) {
  switch (valueType) {
    case ValueType::Int:
      // An empty result from the conversion leaves the stored preference untouched. The same holds
      // for floats, while the string case has no such way out and writes on every restore.
      if (auto value = RestoredInt(data, prefsKey, defaultIntValue)) PersistentData::SetInt(prefsKey, *value);
      break;
    case ValueType::Float:
      if (auto value = RestoredFloat(data, prefsKey, defaultFloatValue))
        PersistentData::SetFloat(prefsKey, *value);
      break;
    case ValueType::String:
      PersistentData::SetString(prefsKey, RestoredString(data, prefsKey, defaultStringValue));
      break;
  }
}

}  // namespace Quillon

using Quillon::PreferenceSaveData;
REFLECT_TYPE(PreferenceSaveData, Quillon::Key) {
  type.Field("hasSaveData", &PreferenceSaveData::hasSaveData);
  type.Field("prefsKey", &PreferenceSaveData::prefsKey);
  type.Field("valueType", &PreferenceSaveData::valueType);
  type.Field("defaultIntValue", &PreferenceSaveData::defaultIntValue);
  type.Field("defaultFloatValue", &PreferenceSaveData::defaultFloatValue);
  type.Field("defaultStringValue", &PreferenceSaveData::defaultStringValue);
}
