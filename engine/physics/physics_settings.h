#pragma once
// Physics settings as an authored asset: gravity, solver iterations, whether
// queries see triggers, and the layer collision matrix by layer names. When
// the asset is loaded it applies itself to the current world's physics.
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/types.h"

namespace engine {

class PhysicsWorld;

// Two layers (by name) whose colliders do not meet.
struct LayerPair {
  std::string layer1;
  std::string layer2;
};

class PhysicsSettings : public AssetOf<PhysicsSettings> {
 public:
  Vector3 gravity{0, -9.81f, 0};
  int32_t solverIterations = 10;
  bool queriesHitTriggers = true;
  std::vector<LayerPair> ignoreCollisions;

  void Awake() override;
  bool OnFieldsWritten(std::string& field, std::string& message) override;
  // Applies the settings to the current world's physics.
  void Apply();
  void ApplyTo(PhysicsWorld& physics) const;
};

}  // namespace engine
