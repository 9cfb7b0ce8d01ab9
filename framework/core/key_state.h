#pragma once
// A key with a load/save lifecycle: scores, achievements and contexts load
// their persisted state when the registry initialises them.
#include "framework/core/key.h"

namespace Quillon {

class StateKey : public Key {
 public:
  bool autoLoad = true;

  using Key::Key;
  using Key::Load;
  using Key::Save;

  // Clears the name cache and, when autoLoad, loads the persisted state.
  void Initialize() override;
  // The key patch, then the registered key takes this copy's autoLoad.
  bool ApplyPatch() override;

  virtual void Load() = 0;
  virtual void Save() = 0;
};

}  // namespace Quillon
