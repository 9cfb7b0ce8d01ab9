/*
 * Declares free functions that take no world argument: a raycast, sphere cast or overlap states
 * its shape, reach, layer mask and trigger policy in the call, while gravity, solver iterations,
 * layer pairs and trigger visibility persist as settings between calls. Casts fill RaycastHit
 * records, whereas overlaps answer bare Collider pointers. Casts leave out the IgnoreRaycast layer
 * by default, but overlaps look at every layer. Code that moves a transform and needs a query to
 * see it at once can call SyncTransforms first.
 */
#pragma once
// The physics facade: queries and settings of the current world's physics
// (PhysicsWorld, a world service). Hits come nearest first; the NonAlloc
// forms fill a caller's buffer (for per-frame paths) and answer how many
// they wrote. Colliders answered by overlaps are valid for the current
// call; keep a Ref<Collider> to hold one longer.
#include <span>
#include <vector>

#include "engine/physics/physics_types.h"
#include "engine/scene/layers.h"

namespace engine {

// Overlaps only pass pointers, so a forward declaration is enough here; a caller that looks inside
// a Collider must include its header.
class Collider;

namespace Physics {

// Every bit set except the one for the IgnoreRaycast layer: for a layer index n, 1u << n marks its
// bit and ~ clears that bit alone.
constexpr LayerMask kDefaultRaycastLayers = {~(1u << Layers::IgnoreRaycast)};

Vector3 Gravity();
void SetGravity(const Vector3& gravity);
int DefaultSolverIterations();
void SetDefaultSolverIterations(int iterations);
bool QueriesHitTriggers();
void SetQueriesHitTriggers(bool hit);
// Takes two layer indexes, not masks. The setting stays until it is changed; pass ignore = false
// to let the pair collide again.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
// Makes the physics see transforms moved since the last step now.
void SyncTransforms();

// Answers only whether something was hit. The fourth form of argument matters: a float in third
// place is the distance, a RaycastHit selects the overload below.
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfiniteDistance,
             LayerMask mask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
             float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfiniteDistance,
             LayerMask mask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfiniteDistance,
                                   LayerMask mask = kDefaultRaycastLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// A result equal to results.size() may mean that further hits did not fit, so a caller that needs
// all of them should use RaycastAll.
int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = kInfiniteDistance,
                    LayerMask mask = kDefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                      float maxDistance = kInfiniteDistance,
                                      LayerMask mask = kDefaultRaycastLayers,
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                       std::span<RaycastHit> results, float maxDistance = kInfiniteDistance,
                       LayerMask mask = kDefaultRaycastLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// Unlike the casts, this includes the IgnoreRaycast layer unless a mask is passed.
std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                     LayerMask mask = LayerMask::Everything(),
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
int OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                          LayerMask mask = LayerMask::Everything(),
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// halfExtents runs from the centre to the faces: a box 2 wide, 1 high and 1 deep is (1, 0.5, 0.5).
// The default quaternion, w first, is no rotation.
std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                  const Quaternion& orientation = Quaternion(1, 0, 0, 0),
                                  LayerMask mask = LayerMask::Everything(),
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// The buffer comes before the orientation here, so arguments cannot be carried over from
// OverlapBox unchanged.
int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                       const Quaternion& orientation = Quaternion(1, 0, 0, 0),
                       LayerMask mask = LayerMask::Everything(),
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

}  // namespace Physics
}  // namespace engine
