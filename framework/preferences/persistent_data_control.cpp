/*
 * Keeps a user setting as an integer in the persistent store, under the asset's own name as key.
 * The setters write at once, while a change by an amount first reads the stored integer, so an
 * absent entry counts from 0. The operations registered at the end are what controls can call by
 * name; ApplyToToggle is not among them and is called from code.
 */
#include "framework/preferences/persistent_data_control.h"

#include "engine/reflect/type_builder.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon::Utility {

void PreferenceControl::SetBool(bool value) { PersistentData::SetInt(PreferenceKey(), value ? 1 : 0); }
void PreferenceControl::SetInt(int32_t value) { PersistentData::SetInt(PreferenceKey(), value); }

// Wrapping, as the 32-bit arithmetic it mirrors (and without overflow UB).
void PreferenceControl::Increment(int32_t amount) {
  // A stored 2147483647 plus 1 becomes -2147483648.
  uint32_t sum =
      static_cast<uint32_t>(PersistentData::GetInt(PreferenceKey(), 0)) + static_cast<uint32_t>(amount);
  PersistentData::SetInt(PreferenceKey(), static_cast<int32_t>(sum));
}

void PreferenceControl::Deccrement(int32_t amount) {
  uint32_t difference =
      static_cast<uint32_t>(PersistentData::GetInt(PreferenceKey(), 0)) - static_cast<uint32_t>(amount);
  PersistentData::SetInt(PreferenceKey(), static_cast<int32_t>(difference));
}

void PreferenceControl::ApplyToToggle(bool& toggleIsOn) const {
  // Just 1 means on, so a stored 2 switches the toggle off.
  toggleIsOn = PersistentData::GetInt(PreferenceKey(), toggleIsOn ? 1 : 0) == 1;
}

void PreferenceControl::DeleteAll() { PersistentData::DeleteAll(); }

}  // namespace Quillon::Utility

using Quillon::Utility::PreferenceControl;
REFLECT_TYPE(PreferenceControl, Quillon::Key) {
  type.Operation<&PreferenceControl::SetBool>("SetBool");
  type.Operation<&PreferenceControl::SetInt>("SetInt");
  type.Operation<&PreferenceControl::Increment>("Increment");
  type.Operation<&PreferenceControl::Deccrement>("Deccrement");
  type.Operation<&PreferenceControl::DeleteAll>("DeleteAll");
}
