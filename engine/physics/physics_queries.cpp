// Scene queries: rays, sphere casts and overlaps against the colliders in
// the world, filtered by layer mask and trigger choice, answered nearest
// first. Found hits go to a buffer kept by the world, so that the NonAlloc
// forms allocate nothing once it has grown.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace engine {

using detail::ColliderState;
using QueryHit = PhysicsWorld::Impl::QueryHit;

namespace {

// Turns the three-way choice into yes or no: Collide is always yes, Ignore always no, and
// UseGlobal takes the world's switch as it stands when the query runs.
bool HitsTriggers(const PhysicsWorld::Impl& w, QueryTriggerInteraction triggers) {
  return triggers == QueryTriggerInteraction::Collide ||
         (triggers == QueryTriggerInteraction::UseGlobal && w.queriesHitTriggers);
}

// Shared filter of the three collectors below. It replaces Bullet's own group and mask test, so
// the groups that keep static scenery from pairing do not limit queries. The object's user index
// carries its layer.
bool Accepts(const btBroadphaseProxy* proxy, LayerMask mask, bool hitTriggers) {
  if (proxy->m_collisionFilterGroup == 0) return false;
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (!mask.Contains(object->getUserIndex())) return false;
  // AddCollider sets CF_NO_CONTACT_RESPONSE for triggers and clears it for solid colliders, so the
  // flag tells the two apart here.
  if (!hitTriggers && (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
  // Objects tagged by AddCollider or RebuildBody pass; the collectors then ask ColliderOf which
  // collider is behind the object.
  return object->getUserIndex2() == detail::kOwnerCollider || object->getUserIndex2() == detail::kOwnerBody;
}

// The part of a compound body a ray or sweep hit.
int ChildIndex(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info) {
  // A collider with an object of its own answers -1, whatever triangle was hit, since it has no
  // parts to tell apart.
  return object->getUserIndex2() == detail::kOwnerBody && info ? info->m_triangleIndex : -1;
}

// The serial breaks ties, so that hits at the same distance come out in a fixed order: with
// serials 9 and 4 both at 2.5, number 4 comes first.
bool Nearer(const QueryHit& x, const QueryHit& y) {
  if (x.distance != y.distance) return x.distance < y.distance;
  return x.collider->serial < y.collider->serial;
}

// Bullet calls needsCollision for a candidate object and addSingleResult for a hit on it. The
// fraction returned is the new limit for later hits: left at 1, hits along the whole ray keep
// coming; lowered, farther ones are skipped.
struct RayCollector : btCollisionWorld::RayResultCallback {
  RayCollector(PhysicsWorld::Impl& w, LayerMask mask, bool triggers, bool closestOnly, btVector3 from,
               btVector3 to, float length)
      : w(w), mask(mask), triggers(triggers), closestOnly(closestOnly), from(from), to(to), length(length) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Accepts(proxy, mask, triggers); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderState* s = w.ColliderOf(r.m_collisionObject, ChildIndex(r.m_collisionObject, r.m_localShapeInfo));
    // Returning the unchanged limit lets the ray go on as if the object were not there.
    if (!s) return m_closestHitFraction;
    // Bullet says by flag whether the normal is already in world space; if not, the object's
    // rotation turns it there.
    const btVector3 normal = normalInWorldSpace
                                 ? r.m_hitNormalLocal
                                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The fraction runs from 0 at the origin to 1 at the far end: with a length of 50, a fraction
    // of 0.2 is a hit at distance 10.
    w.queryHits.push_back({r.m_hitFraction * length, detail::ToGlm(from.lerp(to, r.m_hitFraction)),
                           detail::ToGlm(normal.normalized()), s});
    // Keeps the base class's hasHit in agreement; the answer itself is read from queryHits.
    m_collisionObject = r.m_collisionObject;
    // Nearer hits can still follow, so even a closest-only ray may leave several entries in the
    // buffer.
    if (closestOnly) m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
  PhysicsWorld::Impl& w;
  LayerMask mask;
  bool triggers, closestOnly;
  btVector3 from, to;
  float length;
};

// Works as RayCollector does, for a moving sphere. The distance is how far its centre travels: a
// sphere of radius 0.5 sent at a wall 10 away hits at about 9.5. The point must therefore come
// from Bullet, as the centre is a radius away from the surface.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  SweepCollector(PhysicsWorld::Impl& w, LayerMask mask, bool triggers, bool closestOnly, float length)
      : w(w), mask(mask), triggers(triggers), closestOnly(closestOnly), length(length) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Accepts(proxy, mask, triggers); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // A collider the sphere overlaps where it starts is not a hit of the cast.
    if (r.m_hitFraction <= 0) return m_closestHitFraction;
    const btCollisionObject* object = r.m_hitCollisionObject;
    ColliderState* s = w.ColliderOf(object, ChildIndex(object, r.m_localShapeInfo));
    if (!s) return m_closestHitFraction;
    const btVector3 normal =
        normalInWorldSpace ? r.m_hitNormalLocal : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    w.queryHits.push_back(
        {r.m_hitFraction * length, detail::ToGlm(r.m_hitPointLocal), detail::ToGlm(normal.normalized()), s});
    // As with rays, lowering the limit makes Bullet pass over whatever lies farther along the
    // sweep.
    if (closestOnly) m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
  PhysicsWorld::Impl& w;
  LayerMask mask;
  bool triggers, closestOnly;
  float length;
};

// Gathers the contact points between a query shape and the world. One collider can yield several
// points; KeepNearestPerCollider later reduces them to one.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  OverlapCollector(PhysicsWorld::Impl& w, const btCollisionObject& query, LayerMask mask, bool triggers,
                   btVector3 center)
      : w(w), query(query), mask(mask), triggers(triggers), center(center) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Accepts(proxy, mask, triggers); }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                           const btCollisionObjectWrapper* wrap1, int, int index1) override {
    // The query can be on either side of the pair, so the other object, its part index and the
    // point on its surface must all be picked from the same side.
    const bool queryFirst = wrap0->getCollisionObject() == &query;
    const btCollisionObject* other = queryFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
    ColliderState* s = w.ColliderOf(other, queryFirst ? index1 : index0);
    if (!s) return 0;
    const btVector3 onOther = queryFirst ? point.getPositionWorldOnB() : point.getPositionWorldOnA();
    // The distance to the query's centre serves for ordering alone, and the normal stays zero
    // because overlaps answer with colliders, not hits.
    w.queryHits.push_back({onOther.distance(center), detail::ToGlm(onOther), Vector3(0), s});
    return 0;
  }
  PhysicsWorld::Impl& w;
  // Compared by address, so it must be the very object handed to contactTest.
  const btCollisionObject& query;
  LayerMask mask;
  bool triggers;
  btVector3 center;
};

// Keeps the nearest hit of each collider, then sorts them nearest first.
void KeepNearestPerCollider(std::vector<QueryHit>& hits) {
  // Grouping by collider puts its nearest hit first in the group. Hits A at 7, B at 4 and A at 5,
  // with A the older, become A5, A7, B4, then A5, B4, and finally B4, A5.
  std::sort(hits.begin(), hits.end(), [](const QueryHit& x, const QueryHit& y) {
    if (x.collider != y.collider) return x.collider->serial < y.collider->serial;
    return x.distance < y.distance;
  });
  // std::unique drops equal neighbours only, which is why the hits are grouped first.
  hits.erase(std::unique(hits.begin(), hits.end(),
                         [](const QueryHit& x, const QueryHit& y) { return x.collider == y.collider; }),
             hits.end());
  std::sort(hits.begin(), hits.end(), Nearer);
}

// Bullet needs a finite end point, so infinity and NaN become the longest query distance. A
// negative length passes through, and the callers then find nothing.
float Reach(float maxDistance) {
  return std::isfinite(maxDistance) ? std::min(maxDistance, detail::kMaxQueryDistance)
                                    : detail::kMaxQueryDistance;
}

// The hit holds a Ref, since the caller may keep it after the collider is gone.
RaycastHit ToHit(const QueryHit& h) {
  return {h.point, h.normal, h.distance, Ref<Collider>(h.collider->collider)};
}

// Answers how many were written, not how many were found. The hits arrive sorted, so a short span
// loses the farthest: 5 hits into 3 slots give the nearest 3 and the answer 3.
int CopyHits(const std::vector<QueryHit>& hits, std::span<RaycastHit> out) {
  const size_t n = std::min(hits.size(), out.size());
  for (size_t i = 0; i < n; ++i) out[i] = ToHit(hits[i]);
  return static_cast<int>(n);
}

// Copies the hits out, because the next query clears the shared buffer.
std::vector<RaycastHit> AllHits(const std::vector<QueryHit>& hits) {
  std::vector<RaycastHit> out;
  out.reserve(hits.size());
  for (const QueryHit& h : hits) out.push_back(ToHit(h));
  return out;
}

// Cuts off as CopyHits does: a short span keeps the colliders touched nearest the query's centre.
int CopyColliders(const std::vector<QueryHit>& hits, std::span<Collider*> out) {
  const size_t n = std::min(hits.size(), out.size());
  for (size_t i = 0; i < n; ++i) out[i] = hits[i].collider->collider;
  return static_cast<int>(n);
}

// These are plain pointers, which do not notice when a collider is destroyed later.
std::vector<Collider*> AllColliders(const std::vector<QueryHit>& hits) {
  std::vector<Collider*> out;
  out.reserve(hits.size());
  for (const QueryHit& h : hits) out.push_back(h.collider->collider);
  return out;
}

}  // namespace

// Rays: found into queryHits; answers how many.
static int RayInto(PhysicsWorld::Impl& w, const Ray& ray, float maxDistance, LayerMask mask,
                   QueryTriggerInteraction triggers, bool closestOnly) {
  // Cleared ahead of the early return: the callers copy this buffer without looking at the count,
  // and would otherwise hand out the previous query's hits.
  w.queryHits.clear();
  const float length = Reach(maxDistance);
  const float directionLength = glm::length(ray.direction);
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!(directionLength > 0) || !(length > 0)) return 0;
  const btVector3 from = detail::ToBt(ray.origin);
  // The direction need not be of unit length: (0, 0, 4) with a length of 10 ends 10 away from the
  // origin, not 40.
  const btVector3 to = detail::ToBt(ray.origin + ray.direction / directionLength * length);
  RayCollector collector(w, mask, HitsTriggers(w, triggers), closestOnly, from, to, length);
  w.dynamics.rayTest(from, to, collector);
  KeepNearestPerCollider(w.queryHits);
  return static_cast<int>(w.queryHits.size());
}

// Sweeps the shape from origin to end as RayInto does a ray, with the same clearing, refusals and
// sorting. The shape is borrowed for the call.
int PhysicsWorld::Impl::Cast(const btConvexShape* sphere, const Vector3& origin, const Vector3& direction,
                             float maxDistance, LayerMask mask, QueryTriggerInteraction triggers,
                             bool closestOnly) {
  queryHits.clear();
  const float length = Reach(maxDistance);
  const float directionLength = glm::length(direction);
  if (!(directionLength > 0) || !(length > 0)) return 0;
  // The same rotation at both ends makes the sweep a pure shift.
  btTransform from(btQuaternion::getIdentity(), detail::ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), detail::ToBt(origin + direction / directionLength * length));
  SweepCollector collector(*this, mask, HitsTriggers(*this, triggers), closestOnly, length);
  dynamics.convexSweepTest(sphere, from, to, collector);
  KeepNearestPerCollider(queryHits);
  return static_cast<int>(queryHits.size());
}

// Tests the shape where it stands, through a temporary object that is not added to the world. The
// shape must live until the call returns.
int PhysicsWorld::Impl::Overlap(const btCollisionShape& shape, const Vector3& center,
                                const Quaternion& orientation, LayerMask mask,
                                QueryTriggerInteraction triggers) {
  queryHits.clear();
  btCollisionObject query;
  // Bullet's setter takes a non-const shape, hence the cast.
  query.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  query.setWorldTransform(btTransform(detail::ToBt(orientation), detail::ToBt(center)));
  OverlapCollector collector(*this, query, mask, HitsTriggers(*this, triggers), detail::ToBt(center));
  dynamics.contactTest(&query, collector);
  KeepNearestPerCollider(queryHits);
  return static_cast<int>(queryHits.size());
}

// SyncTransforms runs before the ray so that objects moved since the last step are met where they
// are now. The hit may be null when the caller wants just yes or no.
bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers) {
  SyncTransforms();
  if (RayInto(*impl_, ray, maxDistance, mask, triggers, true) == 0) return false;
  if (hit) *hit = ToHit(impl_->queryHits.front());
  return true;
}

// An answer equal to the size of the span can mean that more hits were found than fitted.
int PhysicsWorld::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance,
                                  LayerMask mask, QueryTriggerInteraction triggers) {
  SyncTransforms();
  RayInto(*impl_, ray, maxDistance, mask, triggers, false);
  return CopyHits(impl_->queryHits, results);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                                 QueryTriggerInteraction triggers) {
  SyncTransforms();
  RayInto(*impl_, ray, maxDistance, mask, triggers, false);
  return AllHits(impl_->queryHits);
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                              float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
  SyncTransforms();
  // A negative radius counts as 0, which sweeps a single point.
  btSphereShape sphere(std::max(radius, 0.0f));
  if (impl_->Cast(&sphere, origin, direction, maxDistance, mask, triggers, true) == 0) return false;
  if (hit) *hit = ToHit(impl_->queryHits.front());
  return true;
}

int PhysicsWorld::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                     std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                                     QueryTriggerInteraction triggers) {
  SyncTransforms();
  btSphereShape sphere(std::max(radius, 0.0f));
  impl_->Cast(&sphere, origin, direction, maxDistance, mask, triggers, false);
  return CopyHits(impl_->queryHits, results);
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vector3& origin, float radius,
                                                    const Vector3& direction, float maxDistance,
                                                    LayerMask mask, QueryTriggerInteraction triggers) {
  SyncTransforms();
  btSphereShape sphere(std::max(radius, 0.0f));
  impl_->Cast(&sphere, origin, direction, maxDistance, mask, triggers, false);
  return AllHits(impl_->queryHits);
}

// The quaternion is given w first, so (1, 0, 0, 0) means no rotation.
int PhysicsWorld::OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                                        LayerMask mask, QueryTriggerInteraction triggers) {
  SyncTransforms();
  btSphereShape sphere(std::max(radius, 0.0f));
  impl_->Overlap(sphere, center, Quaternion(1, 0, 0, 0), mask, triggers);
  return CopyColliders(impl_->queryHits, results);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                                   QueryTriggerInteraction triggers) {
  SyncTransforms();
  btSphereShape sphere(std::max(radius, 0.0f));
  impl_->Overlap(sphere, center, Quaternion(1, 0, 0, 0), mask, triggers);
  return AllColliders(impl_->queryHits);
}

namespace {
// A box whose rounding margin fits inside it, however thin it is.
struct QueryBox {
  explicit QueryBox(const Vector3& halfExtents) : shape(detail::ToBt(glm::max(halfExtents, Vector3(0)))) {
    // Negative extents count as 0 here too, in line with the shape's own size.
    const float smallest = std::max(std::min({halfExtents.x, halfExtents.y, halfExtents.z}), 0.0f);
    // The margin may take at most half of the thinnest side: half extents (1, 0.02, 1) allow 0.01,
    // and a flat box gets 0.
    if (shape.getMargin() > smallest * 0.5f) shape.setMargin(smallest * 0.5f);
  }
  btBoxShape shape;
};
}  // namespace

// The orientation turns the box about its centre, and the half extents are measured along its own
// axes.
int PhysicsWorld::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents,
                                     const Quaternion& orientation, std::span<Collider*> results,
                                     LayerMask mask, QueryTriggerInteraction triggers) {
  SyncTransforms();
  QueryBox box(halfExtents);
  impl_->Overlap(box.shape, center, orientation, mask, triggers);
  return CopyColliders(impl_->queryHits, results);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                                const Quaternion& orientation, LayerMask mask,
                                                QueryTriggerInteraction triggers) {
  SyncTransforms();
  QueryBox box(halfExtents);
  impl_->Overlap(box.shape, center, orientation, mask, triggers);
  return AllColliders(impl_->queryHits);
}

}  // namespace engine
