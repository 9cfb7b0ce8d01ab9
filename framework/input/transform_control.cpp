/*
 * Sets up a movement component's input at creation and registers the fields of both input types
 * for reflection.
 */
#include "framework/input/transform_control.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/interface_ref.h"

namespace Quillon::Control {

void TransformControl::Awake() {
  // Replaces whatever value the field held before Awake.
  InputEnabled = true;
  // Resolved once: changing inputObject later leaves Input as it is until Awake runs again.
  Input = ResolveInterface<IInput>(inputObject.get(), "IInput");
}

}  // namespace Quillon::Control

using Quillon::Control::TransformControl;
using Quillon::Inputs::ControlInput;
REFLECT_RECORD(ControlInput) {
  type.Field("axisKey", &ControlInput::axisKey);
  type.Field("axis", &ControlInput::axis);
  type.Field("power", &ControlInput::power);
}
REFLECT_TYPE(TransformControl, Quillon::UpdatingBehaviour) {
  type.Field("InputEnabled", &TransformControl::InputEnabled);
  type.Field("inputObject", &TransformControl::inputObject);
}
