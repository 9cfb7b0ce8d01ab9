/*
 * Implements two interchangeable input sources that keep no state: every read goes to the current
 * world's input. One asks for axes and buttons by name directly, the other finds a virtual control
 * first and then reads it. Axis and button reads in both consult InputController before touching
 * the input.
 */
#include "framework/input/standard_input.h"

#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "framework/input/input_controller.h"

namespace Quillon::Inputs {
namespace {

// Looked up on each call instead of cached, so reads follow whichever world is current.
engine::Input& Device() { return engine::World::Current().input(); }
bool On() { return InputController::InputEnabled(); }

}  // namespace

engine::Vector3 StandardInput::mousePosition() {
  const engine::Vector2 p = Device().pointer().position;
  return {p.x, p.y, 0};
}
// The conditional and the && forms below short-circuit: with the switch off, the device is not
// asked at all.
float StandardInput::GetAxis(const std::string& axis) { return On() ? Device().GetAxis(axis) : 0.0f; }
float StandardInput::GetAxisRaw(const std::string& axis) { return On() ? Device().GetAxisRaw(axis) : 0.0f; }
bool StandardInput::GetButton(const std::string& name) { return On() && Device().GetButton(name); }
bool StandardInput::GetButtonDown(const std::string& name) { return On() && Device().GetButtonDown(name); }
bool StandardInput::GetButtonUp(const std::string& name) { return On() && Device().GetButtonUp(name); }

}  // namespace Quillon::Inputs

namespace Quillon::Control::UserInput {
namespace {

using Inputs::InputController;
engine::VirtualInput& Virtual() { return engine::World::Current().input().virtualInput(); }

// A name with no virtual axis reads as 0, the same answer as a centred axis or a switched-off
// input.
float Axis(const std::string& name) {
  if (!InputController::InputEnabled()) return 0;
  auto axis = Virtual().FindAxis(name);
  return axis ? axis->GetValue() : 0.0f;
}

// `read` picks which button state to ask for. The null test must stay ahead of it, since
// FindButton may find nothing; the answer is then false.
template <class Read>
bool Button(const std::string& name, Read read) {
  if (!InputController::InputEnabled()) return false;
  auto button = Virtual().FindButton(name);
  return button && read(*button);
}

}  // namespace

engine::Vector3 CrossPlatformUserInput::mousePosition() {
  const engine::Vector2 p = engine::World::Current().input().pointer().position;
  return {p.x, p.y, 0};
}
float CrossPlatformUserInput::GetAxis(const std::string& axis) { return Axis(axis); }
// Same path as GetAxis, so both return the same value here.
float CrossPlatformUserInput::GetAxisRaw(const std::string& axis) { return Axis(axis); }
bool CrossPlatformUserInput::GetButton(const std::string& name) {
  return Button(name, [](const engine::VirtualButton& b) { return b.GetButton(); });
}
bool CrossPlatformUserInput::GetButtonDown(const std::string& name) {
  return Button(name, [](const engine::VirtualButton& b) { return b.GetButtonDown(); });
}
bool CrossPlatformUserInput::GetButtonUp(const std::string& name) {
  return Button(name, [](const engine::VirtualButton& b) { return b.GetButtonUp(); });
}

}  // namespace Quillon::Control::UserInput

REFLECT_TYPE(Quillon::Inputs::StandardInput, engine::Asset) {}
REFLECT_TYPE(Quillon::Control::UserInput::CrossPlatformUserInput, engine::Asset) {}
