#pragma once
// ControlInput turns a named axis into a movement direction; TransformControl
// is the base of components moved by an input source (the character), which
// they resolve from `inputObject` when created.
#include <string>

#include "engine/core/types.h"
#include "framework/core/behaviours.h"
#include "framework/input/input_source.h"

namespace Quillon::Inputs {

struct ControlInput {
  std::string axisKey = "Horizontal";
  engine::Vector3 axis{-1, 0, 0};
  float power = 1;

  // axis × (the source's axis value × power).
  engine::Vector3 GetTranslatedInput(IInput& input) const { return axis * (input.GetAxis(axisKey) * power); }
};

}  // namespace Quillon::Inputs

namespace Quillon::Control {

class TransformControl : public UpdatingBehaviour {
 public:
  bool InputEnabled = true;
  IInput* Input = nullptr;
  engine::Ref<engine::Object> inputObject;

  // InputEnabled on; Input resolved from inputObject ("Cannot convert" +
  // name + " to IInput" logged when it carries none).
  void Awake() override;
};

}  // namespace Quillon::Control
