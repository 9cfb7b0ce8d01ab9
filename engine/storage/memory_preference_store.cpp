/*
 * Passes each call to an in-memory PreferenceEntries table, which holds the typed lookup rules.
 * Nothing here can refuse a change, so the setters and deletes answer true and saving is never
 * reported as failed.
 */
#include "engine/storage/memory_preference_store.h"

namespace engine {

int32_t MemoryPreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
  return entries_.GetInt(key, defaultValue);
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  return entries_.GetFloat(key, defaultValue);
}

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  return entries_.GetString(key, defaultValue);
}

bool MemoryPreferenceStore::SetInt(std::string_view key, int32_t value) {
  entries_.Set(key, value);
  return true;
}

bool MemoryPreferenceStore::SetFloat(std::string_view key, float value) {
  entries_.Set(key, value);
  return true;
}

bool MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
  // The entry needs its own copy, since the caller's bytes may not outlive the call.
  entries_.Set(key, std::string(value));
  return true;
}

bool MemoryPreferenceStore::HasKey(std::string_view key) const { return entries_.Find(key) != nullptr; }

bool MemoryPreferenceStore::DeleteKey(std::string_view key) {
  // The result is dropped because deleting an absent key also counts as success.
  entries_.Erase(key);
  return true;
}

bool MemoryPreferenceStore::DeleteAll() {
  entries_.Clear();
  return true;
}

}  // namespace engine
