/*
 * Setters, forces and queries for a body simulated by Bullet. Settings are kept in the component,
 * and changes of mass, kinematic mode or constraints only mark the shared state dirty instead of
 * touching the Bullet body. Velocities, forces and poses go straight to the Bullet body while it
 * is in the world. Outside it, velocities are held as pending values, pose reads and moves use the
 * transform, and forces are dropped. The reflection block at the end exposes the same methods by
 * name.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/physics/physics_internal.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace engine {

namespace detail {
// The state carries its own world pointer, so a release does not depend on which world is current.
void ReleaseBodyState(BodyState* state) { state->world->ReleaseBody(state); }
}  // namespace detail

namespace {
// The Bullet body of a Rigidbody that is in the world, or null.
btRigidBody* Live(const detail::BodySlot& slot) {
  // A state can exist while its body is out of the world, so all three tests are needed. The
  // pointer is borrowed from the state, which keeps ownership.
  return slot.state && slot.state->inWorld && slot.state->rigid ? slot.state->rigid.get() : nullptr;
}
}  // namespace

void Rigidbody::OnEnable() { World::Current().Service<PhysicsWorld>().Enable(*this); }

void Rigidbody::OnDisable() {
  if (!slot.state) return;
  // The lookup may answer null, in which case there is no physics world to leave.
  if (PhysicsWorld* physics = World::Current().FindService<PhysicsWorld>()) physics->Disable(*this);
}

void Rigidbody::SetMass(float mass) {
  // The floor keeps the mass above zero, since Bullet treats a mass of zero as a static body.
  mass_ = std::max(mass, 1e-7f);
  if (slot.state) slot.state->shapeDirty = true;
}
void Rigidbody::SetDrag(float drag) { drag_ = std::max(drag, 0.0f); }
void Rigidbody::SetAngularDrag(float drag) { angularDrag_ = std::max(drag, 0.0f); }

void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  if (Live(slot)) {
    slot.state->world->ApplyGravity(*slot.state);
    // A sleeping body would not react to the changed gravity until something else woke it.
    slot.state->rigid->activate(true);
  }
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  // Setting the same value again must not mark the state dirty.
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (slot.state) slot.state->shapeDirty = true;
}

void Rigidbody::SetConstraints(int32_t constraints) {
  constraints_ = constraints;
  if (slot.state) slot.state->shapeDirty = true;
}

Vector3 Rigidbody::velocity() const {
  btRigidBody* rigid = Live(slot);
  return rigid ? detail::ToGlm(rigid->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
  btRigidBody* rigid = Live(slot);
  // Without a live body the value is only remembered, and velocity() reads it back. On a live
  // kinematic body the call does nothing.
  if (!rigid) pendingVelocity_ = velocity;
  else if (!isKinematic_) {
    // setLinearVelocity does not apply the linear factor itself. Multiplying here keeps an axis
    // with factor 0 from gaining speed.
    rigid->setLinearVelocity(detail::ToBt(velocity) * rigid->getLinearFactor());
    rigid->activate(true);
  }
}

Vector3 Rigidbody::angularVelocity() const {
  btRigidBody* rigid = Live(slot);
  return rigid ? detail::ToGlm(rigid->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
  btRigidBody* rigid = Live(slot);
  if (!rigid) pendingAngularVelocity_ = velocity;
  else if (!isKinematic_) {
    rigid->setAngularVelocity(detail::ToBt(velocity) * rigid->getAngularFactor());
    rigid->activate(true);
  }
}

Vector3 Rigidbody::position() const {
  if (!Live(slot)) return transform().position();
  const btTransform& pose = slot.state->rigid->getWorldTransform();
  // Bullet's origin is the centre of mass, so the offset, turned by the body's rotation, is taken
  // off. With offset (0, 1, 0) and origin (0, 5, 0), an unrotated body is at (0, 4, 0); turned
  // half way round the x axis it is at (0, 6, 0).
  return detail::ToGlm(pose.getOrigin()) - detail::ToGlm(pose.getRotation()) * slot.state->centerOfMass;
}

Quaternion Rigidbody::rotation() const {
  return Live(slot) ? detail::ToGlm(slot.state->rigid->getWorldTransform().getRotation())
                    : transform().rotation();
}

Vector3 Rigidbody::worldCenterOfMass() const {
  return Live(slot) ? detail::ToGlm(slot.state->rigid->getWorldTransform().getOrigin())
                    : transform().position();
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  btRigidBody* rigid = Live(slot);
  if (!rigid || isKinematic_) return;
  const btVector3 f = detail::ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      rigid->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by the mass when it integrates, so multiplying first leaves the plain
      // acceleration.
      rigid->applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      rigid->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      rigid->setLinearVelocity(rigid->getLinearVelocity() + f * rigid->getLinearFactor());
      break;
  }
  rigid->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  btRigidBody* rigid = Live(slot);
  if (!rigid || isKinematic_) return;
  const btVector3 t = detail::ToBt(torque);
  // An angular acceleration (or velocity change) times the inertia is a torque (or impulse).
  const btMatrix3x3& inverseInertia = rigid->getInvInertiaTensorWorld();
  // A singular inverse tensor has no inverse, so timesInertia then answers zero instead of
  // dividing by zero.
  const bool invertible = inverseInertia.determinant() != 0;
  auto timesInertia = [&](const btVector3& v) {
    return invertible ? inverseInertia.inverse() * v : btVector3(0, 0, 0);
  };
  switch (mode) {
    case ForceMode::Force:
      rigid->applyTorque(t);
      break;
    case ForceMode::Acceleration:
      rigid->applyTorque(timesInertia(t));
      break;
    case ForceMode::Impulse:
      rigid->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      rigid->setAngularVelocity(rigid->getAngularVelocity() + t * rigid->getAngularFactor());
      break;
  }
  rigid->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  btRigidBody* rigid = Live(slot);
  if (!rigid || isKinematic_) return;
  const btVector3 f = detail::ToBt(force);
  // Bullet expects the point relative to the centre of mass, in world axes. With the centre at (0,
  // 1, 0), the point (0, 3, 0) gives the arm (0, 2, 0).
  const btVector3 arm = detail::ToBt(position) - rigid->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      rigid->applyForce(f, arm);
      break;
    case ForceMode::Acceleration:
      rigid->applyForce(f * mass_, arm);
      break;
    case ForceMode::Impulse:
      rigid->applyImpulse(f, arm);
      break;
    case ForceMode::VelocityChange:
      // For mass 2 and a change of 3 the impulse is 6, which moves the centre of mass by 3 again;
      // the arm adds spin as well.
      rigid->applyImpulse(f * mass_, arm);
      break;
  }
  rigid->activate(true);
}

void Rigidbody::AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  btRigidBody* rigid = Live(slot);
  if (!rigid || isKinematic_) return;
  // The body's point nearest the blast: the blast pushes there.
  btVector3 min, max;
  rigid->getAabb(min, max);
  // The box is the world-aligned bound, so this point may lie off the real surface. A blast inside
  // the box gives the blast point itself, hence distance 0 and full strength.
  const Vector3 nearest = glm::clamp(position, detail::ToGlm(min), detail::ToGlm(max));
  const float distance = glm::length(nearest - position);
  if (radius > 0 && distance >= radius) return;
  // Strength falls linearly to zero at the radius: force 100, radius 10 and distance 4 give 60. A
  // radius of zero or less means no limit and no falloff.
  const float strength = radius > 0 ? force * (1 - distance / radius) : force;
  // The push points from the blast's centre, lowered by the modifier, to
  // the centre of mass.
  const Vector3 center = worldCenterOfMass();
  // A blast at the origin with modifier 2 pushes a body centred at (2, 0, 0) along (2, 2, 0), half
  // outwards and half up.
  Vector3 direction = center - (position - Vector3(0, upwardsModifier, 0));
  const float length = glm::length(direction);
  // When the two points coincide there is no direction to normalize, so the push goes straight up.
  direction = length > 1e-6f ? direction / length : Vector3(0, 1, 0);
  AddForceAtPosition(direction * strength, nearest, mode);
}

void Rigidbody::MovePosition(const Vector3& position) {
  if (!slot.state || !slot.state->inWorld) {
    transform().SetPosition(position);
    return;
  }
  // Only the target is recorded here, so a second call before it is used replaces the first.
  slot.state->movePosition = true;
  slot.state->targetPosition = position;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
  if (!slot.state || !slot.state->inWorld) {
    transform().SetRotation(rotation);
    return;
  }
  slot.state->moveRotation = true;
  slot.state->targetRotation = glm::normalize(rotation);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* rigid = Live(slot);
  // A body that is not live counts as awake.
  return rigid && rigid->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  if (btRigidBody* rigid = Live(slot); rigid && !isKinematic_) {
    // Clearing both velocities first keeps the old motion from resuming when the body wakes.
    rigid->setLinearVelocity(btVector3(0, 0, 0));
    rigid->setAngularVelocity(btVector3(0, 0, 0));
    rigid->setActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  if (btRigidBody* rigid = Live(slot)) rigid->activate(true);
}

}  // namespace engine

REFLECT_TYPE(engine::Rigidbody, engine::Component) {
  using engine::Rigidbody;
  type.Property("mass", &Rigidbody::mass, &Rigidbody::SetMass);
  type.Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag);
  type.Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag);
  type.Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity);
  type.Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic);
  type.Property("interpolation", &Rigidbody::interpolation, &Rigidbody::SetInterpolation);
  type.Property("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints);
  type.Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity);
  type.Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity);
  type.Operation<&Rigidbody::Sleep>("Sleep");
  type.Operation<&Rigidbody::WakeUp>("WakeUp");
  // The lambda leaves the force mode at its default, so callers by name pass just the vector.
  type.Operation("AddForce", [](Rigidbody& r, engine::Vector3 force) { r.AddForce(force); });
  type.Operation("AddTorque", [](Rigidbody& r, engine::Vector3 torque) { r.AddTorque(torque); });
  type.Operation<&Rigidbody::AddExplosionForce>("AddExplosionForce");
  type.Operation<&Rigidbody::MovePosition>("MovePosition");
  type.Operation<&Rigidbody::MoveRotation>("MoveRotation");
}
