/*
 * Extends key initialisation and patching with the autoLoad setting.
 */
#include "framework/core/key_state.h"

#include "engine/reflect/type_builder.h"

namespace Quillon {

void StateKey::Initialize() {
  Key::Initialize();
  if (autoLoad) Load();
}

bool StateKey::ApplyPatch() {
  if (!Key::ApplyPatch()) return false;
  // The lookup gives null when the id belongs to another kind of key; only the name is patched
  // then.
  if (auto* target = GetKey<StateKey>(id)) target->autoLoad = autoLoad;
  return true;
}

}  // namespace Quillon

using Quillon::StateKey;
REFLECT_TYPE(StateKey, Quillon::Key) { type.Field("autoLoad", &StateKey::autoLoad); }
