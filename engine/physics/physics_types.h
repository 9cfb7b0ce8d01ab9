#pragma once
// Plain records and enumerations of the physics layer: force modes, body
// constraints, query options, cast hits and collision records.
#include <cstdint>
#include <limits>

#include "engine/core/object.h"
#include "engine/core/types.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

// How AddForce and AddTorque apply their vector.
enum class ForceMode : int32_t {
  Force = 0,           // a force (mass × distance / s²) over the next fixed step
  Acceleration = 5,    // an acceleration over the next fixed step, mass ignored
  Impulse = 1,         // an instant change of momentum
  VelocityChange = 2,  // an instant change of velocity, mass ignored
};

// Axes a body may not move along or turn about (bits, combined with |).
enum RigidbodyConstraints : int32_t {
  kFreezeNone = 0,
  kFreezePositionX = 2,
  kFreezePositionY = 4,
  kFreezePositionZ = 8,
  kFreezeRotationX = 16,
  kFreezeRotationY = 32,
  kFreezeRotationZ = 64,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// Whether a body's transform shows its last physics step as it is, or
// blended between the last two steps for smooth motion between them.
enum class RigidbodyInterpolation : int32_t { None = 0, Interpolate = 1 };

// Whether a query sees trigger colliders: the world's setting
// (Physics::QueriesHitTriggers), never, or always.
enum class QueryTriggerInteraction : int32_t { UseGlobal = 0, Ignore = 1, Collide = 2 };

namespace detail {
// A component's handle to its physics state, which a copy does not share: a
// collider or body copied from a template starts empty and makes Bullet (or
// Box2D) objects of its own when it is first enabled. `Release` frees the
// state when the component goes.
template <class State, void (*Release)(State*)>
class PhysicsSlot {
 public:
  PhysicsSlot() = default;
  PhysicsSlot(const PhysicsSlot&) {}
  PhysicsSlot& operator=(const PhysicsSlot&) { return *this; }
  ~PhysicsSlot() {
    if (state) Release(state);
  }
  State* state = nullptr;
};
}  // namespace detail

// Queries without a length reach this far.
constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

struct Ray {
  Vector3 origin{0};
  Vector3 direction{0, 0, 1};
};

// One hit of a ray or a sphere cast.
struct RaycastHit {
  Vector3 point{0};    // where the ray or the swept sphere touches the collider
  Vector3 normal{0};   // surface normal of the collider at `point`
  float distance = 0;  // along the cast, from its origin
  Ref<Collider> collider;

  Rigidbody* rigidbody() const;  // the body the collider belongs to, or null
  Transform* transform() const;  // the collider's transform (null once it is gone)
};

struct ContactPoint {
  Vector3 point{0};
  Vector3 normal{0};     // from the other collider towards this one
  float separation = 0;  // negative while the two overlap
};

// What a component learns about the other side of a collision.
struct Collision {
  static constexpr int kMaxContacts = 4;

  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // its body, or null for static scenery
  Vector3 relativeVelocity{0};     // of the other side, seen from this one
  Vector3 impulse{0};              // total impulse that resolved the contact this step
  ContactPoint contacts[kMaxContacts];
  int contactCount = 0;

  SceneObject& gameObject() const;
  Transform& transform() const;
  const ContactPoint& GetContact(int index) const { return contacts[index]; }
};

}  // namespace engine
