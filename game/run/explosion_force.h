#pragma once
// Forwarding of a blast's force: a ForcePropagator on a collider's object
// hands the force to every force receiver among its object's descendants
// (the object itself included), active or not.
#include "engine/core/types.h"
#include "engine/scene/component.h"

namespace Quillon::FauxPhysics {

// A component that reacts to a blast's force (a cracking effect, a shake).
class IForceReceiver {
 public:
  virtual void ApplyForce(const engine::Vector3& position, float force, float radius) = 0;

 protected:
  ~IForceReceiver() = default;
};

class ForcePropagator : public engine::ComponentOf<ForcePropagator> {
 public:
  void ApplyForce(const engine::Vector3& position, float force, float radius);
};

}  // namespace Quillon::FauxPhysics
