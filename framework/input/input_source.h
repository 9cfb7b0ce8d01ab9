#pragma once
// IInput: what components that steer or react to buttons read instead of the
// device: named axes and buttons, and the pointer position. CommonInput
// names the usual axes and buttons.
#include <array>
#include <string>

#include "engine/core/types.h"

namespace Quillon {

class IInput {
 public:
  virtual ~IInput() = default;
  // The pointer position in screen pixels.
  virtual engine::Vector3 mousePosition() = 0;
  virtual float GetAxis(const std::string& axis) = 0;
  virtual float GetAxisRaw(const std::string& axis) = 0;
  virtual bool GetButton(const std::string& buttonName) = 0;
  virtual bool GetButtonDown(const std::string& buttonName) = 0;
  virtual bool GetButtonUp(const std::string& buttonName) = 0;
};

struct CommonInput {
  static constexpr const char* HORIZONTAL_AXIS = "Horizontal";
  static constexpr const char* VERTICAL_AXIS = "Vertical";
  static constexpr const char* FIRE_1 = "Fire1";
  static constexpr const char* FIRE_2 = "Fire2";
  static constexpr const char* FIRE_3 = "Fire3";
  static constexpr std::array<const char*, 3> fireKeys = {FIRE_1, FIRE_2, FIRE_3};
};

}  // namespace Quillon
