#pragma once
// The two input sources: StandardInput reads the engine's named axes and
// buttons, CrossPlatformUserInput the virtual axes and buttons that
// on-screen controls (the run's touch pad) register and write. While the
// global switch is off, axes answer 0 and buttons false; the pointer
// position always answers.
#include "engine/core/asset.h"
#include "framework/input/input_source.h"

namespace Quillon::Inputs {

class StandardInput : public engine::AssetOf<StandardInput>, public IInput {
 public:
  using engine::AssetOf<StandardInput>::AssetOf;
  engine::Vector3 mousePosition() override;
  float GetAxis(const std::string& axis) override;
  float GetAxisRaw(const std::string& axis) override;
  bool GetButton(const std::string& buttonName) override;
  bool GetButtonDown(const std::string& buttonName) override;
  bool GetButtonUp(const std::string& buttonName) override;
};

}  // namespace Quillon::Inputs

namespace Quillon::Control::UserInput {

class CrossPlatformUserInput : public engine::AssetOf<CrossPlatformUserInput>, public IInput {
 public:
  using engine::AssetOf<CrossPlatformUserInput>::AssetOf;
  engine::Vector3 mousePosition() override;
  float GetAxis(const std::string& axis) override;
  float GetAxisRaw(const std::string& axis) override;
  bool GetButton(const std::string& buttonName) override;
  bool GetButtonDown(const std::string& buttonName) override;
  bool GetButtonUp(const std::string& buttonName) override;
};

}  // namespace Quillon::Control::UserInput
