#pragma once
// The one facade over the typed preference store (32-bit integers, 32-bit
// floats and strings under case-sensitive keys). Every call goes straight to
// the store: nothing is cached here. A write that returned survives a crash
// of the game; Save makes everything written so far survive a power cut too
// (the engine also syncs at pause, focus loss, quit and every few seconds).
//
// The store is the current world's (`World::prefs()`): the framework reads
// and writes preferences only through this facade, the engine through the
// world.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/storage/preference_store.h"

namespace Quillon {

class PersistentData {
 public:
  PersistentData() = delete;

  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});

  // Each answers false (the store has logged why) when the value could not be stored.
  static bool SetInt(std::string_view key, int32_t value);
  static bool SetFloat(std::string_view key, float value);
  static bool SetString(std::string_view key, std::string_view value);

  static bool HasKey(std::string_view key);
  static bool DeleteKey(std::string_view key);
  static bool DeleteAll();

  // Syncs the store to disk now. False (the store has logged why) on failure.
  static bool Save();

  // Whether progress has stopped being saved (the store cannot be written or
  // refused a change); the interface tells the player once.
  static bool SavingFailed();
  // Runs `action` once saving fails; at once when it already has.
  static void InvokeOnSavingFailed(std::function<void()> action);

  // The current world's store.
  static engine::PreferenceStore& Store();
};

}  // namespace Quillon
