#pragma once
// The player's steering for a run on screen: the touch pad's virtual axis
// (mouse or finger) plus the arrow keys. A held arrow key moves the aim
// sideways at kKeySteeringSpeed axis units per second, and the aim stays
// where it was left; a new press of the pointer lets the pad take over
// again. While the global input switch is off it answers 0.
#include <string>

#include "engine/core/asset.h"
#include "framework/input/standard_input.h"
#include "game/run/player_steering.h"

namespace bouncer {

inline constexpr float kKeySteeringSpeed = 1.6f;

class PlayerSteeringInput : public engine::AssetOf<PlayerSteeringInput>, public SteeringInput {
 public:
  std::string axisName = "Horizontal";
  // The arrow keys' share of the axis (-1 … 1).
  float keyAxis = 0;

  engine::Vector2 mousePosition() override;
  float GetAxis(std::string_view axis) override;
  float GetAxisRaw(std::string_view axis) override;
  bool GetButton(std::string_view buttonName) override;
  bool GetButtonDown(std::string_view buttonName) override;
  bool GetButtonUp(std::string_view buttonName) override;

  // The touch pad's virtual axis, read through the input switch.
  Quillon::Control::UserInput::CrossPlatformUserInput pad;

 private:
  uint64_t keyFrame_ = 0;  // the frame whose keys were last read
};

}  // namespace bouncer
