#pragma once
// Rigid bodies: an object that the simulation moves. Its shape is made of
// the solid colliders on the same object; its centre of mass is the centre
// of their volumes. A kinematic body is moved by its transform or by
// MovePosition/MoveRotation and pushes dynamic bodies without being pushed.
// Transforms and bodies stay in step: moving the transform moves the body
// (a teleport), and after every physics step the body writes its placement
// back to the transform.
#include "engine/core/types.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/component.h"

namespace engine {

namespace detail {
struct BodyState;
void ReleaseBodyState(BodyState* state);
// The Bullet side of one body.
using BodySlot = PhysicsSlot<BodyState, &ReleaseBodyState>;
}  // namespace detail

class Rigidbody : public ComponentOf<Rigidbody> {
 public:
  float mass() const { return mass_; }
  void SetMass(float mass);
  float drag() const { return drag_; }  // slows linear velocity by drag × dt per step
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation interpolation) { interpolation_ = interpolation; }
  int32_t constraints() const { return constraints_; }  // RigidbodyConstraints bits
  void SetConstraints(int32_t constraints);

  Vector3 velocity() const;
  void SetVelocity(const Vector3& velocity);
  Vector3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vector3& velocity);
  // World placement of the body (the object's placement as physics sees it).
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 worldCenterOfMass() const;

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
  // A blast at `position`: the push points from the blast (lowered by
  // `upwardsModifier`, so that bodies are thrown upwards) to the body and
  // falls off linearly from full strength at the centre to nothing at
  // `radius` (a radius of 0 pushes at full strength at any distance). It is
  // applied at the body's point nearest the blast, so bodies also turn.
  void AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  // Kinematic bodies move to the placement in the next physics step,
  // pushing what is in the way; dynamic ones are placed there.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  // Sleeping bodies are not simulated until something wakes them.
  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

  detail::BodySlot slot;

 private:
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  int32_t constraints_ = kFreezeNone;
  // Velocities set while the body is out of the world (authored on a
  // template, or set before the object is active), given to it when it joins.
  Vector3 pendingVelocity_{0}, pendingAngularVelocity_{0};
  friend struct PhysicsWorld::Impl;
};

}  // namespace engine
