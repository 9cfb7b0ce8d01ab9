/*
 * Carries out a filter result: Disable writes the active state both ways, so a later pass reverses
 * it, while Destroy acts on a failure alone.
 */
#include "framework/core/state_method.h"

#include "engine/world/world.h"

namespace Quillon {

void ApplyStateMethod(StateMethod method, engine::SceneObject& object, bool pass) {
  switch (method) {
    case StateMethod::Disable:
      object.SetActive(pass);
      break;
    case StateMethod::Destroy:
      if (!pass) engine::World::Current().objects().Destroy(object);
      break;
    case StateMethod::None:
      break;
  }
}

}  // namespace Quillon
