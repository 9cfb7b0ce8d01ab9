/*
 * Each update polls the current world's input for one named button and invokes the reaction list
 * on a press.
 */
#include "framework/input/input_handler.h"

#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "framework/input/input_controller.h"

namespace Quillon::Inputs {

void InputHandler::Update() {
  // The switch is tested first; nothing is stored, so this check queues no press for later.
  if (InputController::InputEnabled() && engine::World::Current().input().GetButtonDown(inputKey))
    inputAction.Invoke();
}

}  // namespace Quillon::Inputs

using Quillon::Inputs::InputHandler;
REFLECT_TYPE(InputHandler, engine::Component) {
  type.Field("inputKey", &InputHandler::inputKey);
  type.Field("inputAction", &InputHandler::inputAction);
}
