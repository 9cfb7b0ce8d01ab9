#pragma once
// The physics world of one engine World (a world service): a Bullet
// dynamics world holding the enabled colliders and bodies, stepped once per
// fixed step with a fixed delta and a fixed number of solver iterations, so
// that the same inputs give the same motion. After each step it writes the
// bodies' placements back to their transforms and raises the contact
// callbacks; queries (rays, sphere casts, overlaps) answer from it.
//
// Components register themselves (Collider, Rigidbody); game code uses the
// Physics facade (engine/physics/physics.h), which forwards here.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/types.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/layers.h"

namespace engine {

class World;
class Collider;
class Rigidbody;

namespace detail {
struct ColliderState;
struct BodyState;
}  // namespace detail

class PhysicsWorld {
 public:
  static constexpr int kDefaultSolverIterations = 10;

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // --- Settings ----------------------------------------------------------
  Vector3 gravity() const;
  void SetGravity(const Vector3& gravity);
  int solverIterations() const;
  void SetSolverIterations(int iterations);
  // Whether queries see trigger colliders when they do not say.
  bool queriesHitTriggers() const;
  void SetQueriesHitTriggers(bool hit);
  // The layer collision matrix: colliders of two ignored layers neither
  // touch nor raise callbacks. Queries are filtered by their own mask.
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;

  // --- Stepping ----------------------------------------------------------
  // One simulation step of `dt` seconds: transforms that moved are read,
  // the solver runs, bodies write their placement back, callbacks are
  // raised. The world's fixed step calls it.
  void Step(float dt);
  // Reads transforms that moved since the last step (queries do it first).
  void SyncTransforms();

  // --- Queries -----------------------------------------------------------
  // Hits are sorted by distance (ties in the order the colliders were
  // enabled); the NonAlloc forms fill the caller's buffer with the nearest
  // ones and answer how many they wrote.
  bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, LayerMask mask,
               QueryTriggerInteraction triggers);
  int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers);
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                     QueryTriggerInteraction triggers);
  // A sphere of `radius` swept from `origin` along `direction`. Colliders
  // that the sphere overlaps where it starts are not reported.
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                  float maxDistance, LayerMask mask, QueryTriggerInteraction triggers);
  int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                         std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                         QueryTriggerInteraction triggers);
  std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                        float maxDistance, LayerMask mask, QueryTriggerInteraction triggers);
  // Colliders touching or inside the sphere or box, nearest first (by the
  // distance from the centre to the collider's nearest contact).
  int OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results, LayerMask mask,
                            QueryTriggerInteraction triggers);
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                       QueryTriggerInteraction triggers);
  int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                         std::span<Collider*> results, LayerMask mask, QueryTriggerInteraction triggers);
  std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                    const Quaternion& orientation, LayerMask mask,
                                    QueryTriggerInteraction triggers);

  // --- Membership (called by the components) ------------------------------
  void Enable(Collider& collider);
  void Disable(Collider& collider);
  void Release(detail::ColliderState* state);
  void Enable(Rigidbody& body);
  void Disable(Rigidbody& body);
  void Release(detail::BodyState* state);

  // Counts, for tests and benchmarks.
  size_t colliderCount() const;  // colliders in the world now
  size_t bodyCount() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
