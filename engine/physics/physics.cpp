/*
 * Offers the physics queries and settings as free functions, and lets hit and collision results
 * lead back to scene objects. Each Physics function fetches the PhysicsWorld of the current world
 * and forwards its arguments, so no simulation state is kept here. The overloads differ mainly in
 * how results come back: as a bool with an optional hit, as a new vector, or in a span that the
 * caller provides.
 */
#include "engine/physics/physics.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/world/world.h"

namespace engine {

// Looked up at call time through the collider, so the answer is the body it belongs to now, not
// necessarily the one at the time of the hit. Null when the collider is gone or has no body.
Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider.get();
  return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
  Collider* c = collider.get();
  return c ? &c->transform() : nullptr;
}

// Unlike the RaycastHit accessors, these return references and cannot answer null, so the collider
// must still exist when they are called.
SceneObject& Collision::gameObject() const { return collider->gameObject(); }
Transform& Collision::transform() const { return collider->transform(); }

namespace Physics {
namespace {
// Fetched anew on each call instead of being cached, so that calls follow a change of the current
// world.
PhysicsWorld& P() { return World::Current().Service<PhysicsWorld>(); }
}  // namespace

// The settings below are read from and written to the current world's PhysicsWorld; after a switch
// to another world they answer for that one.
Vector3 Gravity() { return P().gravity(); }
void SetGravity(const Vector3& gravity) { P().SetGravity(gravity); }
int DefaultSolverIterations() { return P().solverIterations(); }
void SetDefaultSolverIterations(int iterations) { P().SetSolverIterations(iterations); }
bool QueriesHitTriggers() { return P().queriesHitTriggers(); }
void SetQueriesHitTriggers(bool hit) { P().SetQueriesHitTriggers(hit); }
void IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  P().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool GetIgnoreLayerCollision(int layer1, int layer2) { return P().GetIgnoreLayerCollision(layer1, layer2); }
void SyncTransforms() { P().SyncTransforms(); }

bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
             QueryTriggerInteraction triggers) {
  // The null hit asks only whether something was struck. Origin and direction are packed into a
  // Ray as given, without normalising the direction here.
  return P().Raycast({origin, direction}, nullptr, maxDistance, mask, triggers);
}
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
             LayerMask mask, QueryTriggerInteraction triggers) {
  return P().Raycast({origin, direction}, &hit, maxDistance, mask, triggers);
}
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
             QueryTriggerInteraction triggers) {
  return P().Raycast(ray, &hit, maxDistance, mask, triggers);
}
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                   QueryTriggerInteraction triggers) {
  return P().RaycastAll(ray, maxDistance, mask, triggers);
}
// The results go into the caller's span, so a buffer can be reused between calls; the returned int
// is needed to tell which entries belong to this query.
int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                    QueryTriggerInteraction triggers) {
  return P().RaycastNonAlloc(ray, results, maxDistance, mask, triggers);
}

bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
  return P().SphereCast(origin, radius, direction, &hit, maxDistance, mask, triggers);
}
std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                      float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
  return P().SphereCastAll(origin, radius, direction, maxDistance, mask, triggers);
}
int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                       std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                       QueryTriggerInteraction triggers) {
  return P().SphereCastNonAlloc(origin, radius, direction, results, maxDistance, mask, triggers);
}

// Overlap queries answer plain pointers, which are not cleared when a collider is destroyed, so do
// not keep them beyond the collider's life.
std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                     QueryTriggerInteraction triggers) {
  return P().OverlapSphere(center, radius, mask, triggers);
}
int OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results, LayerMask mask,
                          QueryTriggerInteraction triggers) {
  return P().OverlapSphereNonAlloc(center, radius, results, mask, triggers);
}
std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                  const Quaternion& orientation, LayerMask mask,
                                  QueryTriggerInteraction triggers) {
  return P().OverlapBox(center, halfExtents, orientation, mask, triggers);
}
int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                       const Quaternion& orientation, LayerMask mask, QueryTriggerInteraction triggers) {
  // `orientation` goes before `results` here, the reverse of this function's own parameter order.
  return P().OverlapBoxNonAlloc(center, halfExtents, orientation, results, mask, triggers);
}

}  // namespace Physics
}  // namespace engine
