#pragma once
// PreferenceControl: a key asset whose own asset name is a preference key
// holding a user setting (an integer). Its operations are bound to
// user-interface controls.
#include <cstdint>
#include <string>

#include "framework/core/key.h"

namespace Quillon::Utility {

class PreferenceControl : public Key {
 public:
  using Key::Key;

  const std::string& PreferenceKey() const { return GetName(); }
  void SetBool(bool value);
  void SetInt(int32_t value);
  // The stored integer (0 when absent) plus / minus `amount`.
  void Increment(int32_t amount);
  void Deccrement(int32_t amount);
  // Sets a toggle's state: on when the stored integer, read with the
  // toggle's current state (1 or 0) as default, equals 1.
  void ApplyToToggle(bool& toggleIsOn) const;
  // Empties the whole preference store.
  void DeleteAll();
};

}  // namespace Quillon::Utility
