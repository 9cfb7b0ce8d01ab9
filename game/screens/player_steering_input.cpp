/*
 * Answers a run's steering queries by adding the touch pad's axis to an arrow-key share that
 * GetAxis builds up over time, while buttons and the pointer position come straight from the pad.
 */
#include "game/screens/player_steering_input.h"

#include <algorithm>

#include "engine/input/keys.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "framework/input/input_controller.h"

namespace bouncer {

engine::Vector2 PlayerSteeringInput::mousePosition() {
  const engine::Vector3 p = pad.mousePosition();
  return {p.x, p.y};
}

float PlayerSteeringInput::GetAxis(std::string_view axis) {
  engine::World& world = engine::World::Current();
  const engine::Input& input = world.input();
  // The keys move the aim once per frame, however often the axis is read.
  if (keyFrame_ != world.time().frameCount) {
    keyFrame_ = world.time().frameCount;
    // Cleared before the keys are added, so an arrow held during the press still contributes this
    // frame's step.
    if (input.pointer().pressed) keyAxis = 0;
    const float direction = static_cast<float>(input.GetKey(engine::Key::Right)) -
                            static_cast<float>(input.GetKey(engine::Key::Left));
    // With the switch off the aim freezes instead of resetting. At 1.6 units per second a 0.05 s
    // frame adds 0.08.
    if (Quillon::Inputs::InputController::InputEnabled())
      keyAxis = std::clamp(keyAxis + direction * kKeySteeringSpeed * world.time().deltaTime, -1.0f, 1.0f);
  }
  if (!Quillon::Inputs::InputController::InputEnabled()) return 0;
  // An empty name falls back to axisName; pad and keys at 0.7 each sum to 1.4 and give 1.
  return std::clamp(pad.GetAxis(std::string(axis.empty() ? axisName : axis)) + keyAxis, -1.0f, 1.0f);
}

float PlayerSteeringInput::GetAxisRaw(std::string_view axis) { return GetAxis(axis); }
bool PlayerSteeringInput::GetButton(std::string_view name) { return pad.GetButton(std::string(name)); }
bool PlayerSteeringInput::GetButtonDown(std::string_view name) {
  return pad.GetButtonDown(std::string(name));
}
bool PlayerSteeringInput::GetButtonUp(std::string_view name) { return pad.GetButtonUp(std::string(name)); }

}  // namespace bouncer

REFLECT_TYPE(bouncer::PlayerSteeringInput, engine::Asset) {
  type.Field("axisName", &bouncer::PlayerSteeringInput::axisName);
}
