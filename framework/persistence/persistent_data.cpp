/*
 * Hands each call to the preference store of the world that is current at that moment. No method
 * keeps a reference to the store, so once another world is current the same key is looked up in
 * that world's store.
 */
#include "framework/persistence/persistent_data.h"

#include "engine/core/log.h"
#include "engine/world/world.h"

namespace Quillon {
engine::PreferenceStore& PersistentData::Store() { return engine::World::Current().prefs(); }

int32_t PersistentData::GetInt(std::string_view key, int32_t defaultValue) {
  return Store().GetInt(key, defaultValue);
}
float PersistentData::GetFloat(std::string_view key, float defaultValue) {
  return Store().GetFloat(key, defaultValue);
}
std::string PersistentData::GetString(std::string_view key, std::string_view defaultValue) {
  return Store().GetString(key, defaultValue);
}

bool PersistentData::SetInt(std::string_view key, int32_t value) { return Store().SetInt(key, value); }
bool PersistentData::SetFloat(std::string_view key, float value) { return Store().SetFloat(key, value); }
bool PersistentData::SetString(std::string_view key, std::string_view value) {
  return Store().SetString(key, value);
}

bool PersistentData::HasKey(std::string_view key) { return Store().HasKey(key); }
bool PersistentData::DeleteKey(std::string_view key) { return Store().DeleteKey(key); }
bool PersistentData::DeleteAll() { return Store().DeleteAll(); }

// The setters have already passed their values to the store, so nothing is pending in this class
// and only the store's own sync is needed.
bool PersistentData::Save() { return Store().Sync(); }

bool PersistentData::SavingFailed() { return Store().SavingFailed(); }
// The action is registered with the present world's store only; nothing here registers it again
// when another world becomes current.
void PersistentData::InvokeOnSavingFailed(std::function<void()> action) {
  Store().InvokeOnSavingFailed(std::move(action));
}

}  // namespace Quillon
