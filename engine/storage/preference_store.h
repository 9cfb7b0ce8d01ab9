#pragma once
// Typed key-value preference store: 32-bit int, 32-bit float and string
// entries under case-sensitive string keys. Reading an entry of another type
// answers the default. Implementations: SqlitePreferenceStore (the player's
// data folder, durable writes) and MemoryPreferenceStore (tests).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/callback_list.h"

namespace engine {

enum class PreferenceType { Int = 1, Float = 2, String = 3 };

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;

  // Each setter answers false (after logging an error) when the value could
  // not be stored; the previous stored value is then kept.
  virtual bool SetInt(std::string_view key, int32_t value) = 0;
  virtual bool SetFloat(std::string_view key, float value) = 0;
  virtual bool SetString(std::string_view key, std::string_view value) = 0;

  virtual bool HasKey(std::string_view key) const = 0;
  virtual bool DeleteKey(std::string_view key) = 0;
  virtual bool DeleteAll() = 0;

  // Makes every change so far survive a power cut. Answers false (after
  // logging why) when that failed. A store with nothing waiting answers true.
  virtual bool Sync() { return true; }
  // Called once a frame: syncs when changes have waited long enough.
  virtual void SyncIfDue() {}

  // Whether changes have stopped being saved (the store cannot be written,
  // or a change was refused). Set once and never cleared, so that the
  // player can be told once that progress is not being saved.
  bool SavingFailed() const { return savingFailed_; }
  // Runs `action` once saving fails; at once when it already has.
  void InvokeOnSavingFailed(std::function<void()> action) {
    if (!action) return;
    if (savingFailed_) action();
    else onSavingFailed_.Subscribe(std::move(action));
  }

 protected:
  // Sets SavingFailed and runs the waiting actions (the first time only).
  void ReportSavingFailed() {
    if (savingFailed_) return;
    savingFailed_ = true;
    onSavingFailed_.Invoke();
    onSavingFailed_.Clear();
  }

 private:
  bool savingFailed_ = false;
  CallbackList<> onSavingFailed_;
};

}  // namespace engine
