#pragma once
// Internal to engine/physics: the Bullet objects behind colliders and
// bodies, and the world's implementation. Included by the physics sources
// only, so that Bullet's headers stay out of everything else.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/callback_list.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"

namespace engine {

class World;

namespace detail {

// Collision filter groups. Static scenery never pairs with static scenery
// (nothing could make them move into each other); bodies, and colliders
// that move with a body, pair with everything.
constexpr int kStaticGroup = 1;
constexpr int kBodyGroup = 2;
// Closer than this, two colliders touch (contacts a little apart still
// count, so that a resting body does not flicker between touching and not).
constexpr float kTouchDistance = 0.01f;
// Queries without a length reach this far.
constexpr float kMaxQueryDistance = 1e5f;
// Surface friction of every collider (Bullet multiplies the two sides').
constexpr float kFriction = 0.6f;
// A body slower than this (m/s, and rad/s) for two seconds falls asleep.
constexpr float kSleepSpeed = 0.1f;

// btCollisionObject user slots.
constexpr int kOwnerCollider = 1;  // user pointer: ColliderState
constexpr int kOwnerBody = 2;      // user pointer: BodyState

Vector3 ToGlm(const btVector3& v);
btVector3 ToBt(const Vector3& v);
Quaternion ToGlm(const btQuaternion& q);
btQuaternion ToBt(const Quaternion& q);

struct BodyState;

struct ColliderState {
  PhysicsWorld::Impl* world = nullptr;
  Collider* collider = nullptr;
  uint32_t serial = 0;  // order of first enabling: the tie-break of every sort
  std::unique_ptr<btCollisionShape> shape;
  // Own collision object (static scenery, or a trigger); null for a solid
  // part of a body.
  std::unique_ptr<btCollisionObject> object;
  BodyState* body = nullptr;  // the body this is a solid part of
  int childIndex = -1;        // in the body's compound shape
  bool inWorld = false;
  bool asTrigger = false;
  int layer = 0;
  uint32_t moverSerial = 0;  // serial of the body it moves with (0: none)
  Vector3 scale{1};
  ShapeParams params;
  uint64_t tick = 0;   // transform change tick last read
  int listIndex = -1;  // in Impl::colliders while in the world
};

struct BodyState {
  PhysicsWorld::Impl* world = nullptr;
  Rigidbody* body = nullptr;
  uint32_t serial = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> empty;  // the shape of a body without colliders
  std::unique_ptr<btRigidBody> rigid;
  std::vector<ColliderState*> parts;  // solid colliders of the object, in the world
  Vector3 centerOfMass{0};            // in the object's rotated frame (unscaled)
  bool inWorld = false;
  bool shapeDirty = true;
  uint64_t tick = 0;
  int listIndex = -1;
  // Pending MovePosition / MoveRotation.
  bool movePosition = false, moveRotation = false;
  Vector3 targetPosition{0};
  Quaternion targetRotation{1, 0, 0, 0};
  // The last two stepped placements, for interpolation.
  Vector3 previousPosition{0}, currentPosition{0};
  Quaternion previousRotation{1, 0, 0, 0}, currentRotation{1, 0, 0, 0};
};

// Layers and same-body exclusion decide which pairs the broadphase keeps.
struct PairFilter : btOverlapFilterCallback {
  const uint32_t* ignoreMatrix = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

}  // namespace detail

// A touching pair of colliders, keyed by their serials (lower first).
struct ContactPair {
  uint64_t key = 0;
  detail::ColliderState* a = nullptr;
  detail::ColliderState* b = nullptr;
  Ref<Collider> refA, refB;
  bool trigger = false;
  uint8_t announced = 0;  // sides whose components got the enter: 1 = a, 2 = b
  // Collision details, seen from a (normal from b towards a).
  int contactCount = 0;
  ContactPoint contacts[Collision::kMaxContacts];
  Vector3 impulse{0};
};

struct PhysicsWorld::Impl {
  explicit Impl(World& world);
  ~Impl();

  World& world;
  detail::PairFilter filter;  // outlives the dynamics world that calls it
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  uint32_t ignoreMatrix[kLayerCount] = {};
  Vector3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;
  uint32_t nextSerial = 1;
  uint64_t syncedClock = 0;  // transform clock at the last full sync
  CallbackToken stepToken = 0, renderToken = 0;

  std::vector<detail::ColliderState*> colliders;  // in the world
  std::vector<detail::BodyState*> bodies;         // in the world
  std::vector<detail::ColliderState*> owned;      // every state made here, freed with the world
  std::vector<detail::BodyState*> ownedBodies;

  // Contacts (physics_contacts.cpp).
  std::vector<ContactPair> pairs;    // touching after the last step, by key
  std::vector<ContactPair> scratch;  // this step's touching pairs as they are found
  enum class EventKind : uint8_t { Enter, Stay, Exit };
  struct Event {
    EventKind kind;
    uint64_t key;
  };
  std::vector<Event> events;
  std::vector<ContactPair> exits;                        // pairs ended by a step, delivered after the enters
  std::vector<std::vector<ContactPair>> removalScratch;  // one per nesting depth
  int removalDepth = 0;
  // Colliders leaving with a body being deactivated, one list per nesting depth.
  std::vector<std::vector<Ref<Collider>>> leavingScratch;
  int leavingDepth = 0;

  // Queries (physics_queries.cpp): found hits, before sorting.
  struct QueryHit {
    float distance;
    Vector3 point, normal;
    detail::ColliderState* collider;
  };
  std::vector<QueryHit> queryHits;
  int Cast(const btConvexShape* sphere, const Vector3& origin, const Vector3& direction, float maxDistance,
           LayerMask mask, QueryTriggerInteraction triggers, bool closestOnly);
  int Overlap(const btCollisionShape& shape, const Vector3& center, const Quaternion& orientation,
              LayerMask mask, QueryTriggerInteraction triggers);

  // Membership and sync (physics_world.cpp).
  detail::ColliderState& StateOf(Collider& c);
  detail::BodyState& StateOf(Rigidbody& b);
  void AddCollider(detail::ColliderState& s);
  void RemoveCollider(detail::ColliderState& s);
  void AddBody(detail::BodyState& b);
  void RemoveBody(detail::BodyState& b);
  void ReleaseCollider(detail::ColliderState* s);
  void ReleaseBody(detail::BodyState* b);
  void RebuildBody(detail::BodyState& b);
  void BuildShape(detail::ColliderState& s);
  void PlaceOwnObject(detail::ColliderState& s);
  void PlaceBody(detail::BodyState& b);
  void SyncCollider(detail::ColliderState& s, bool collidersOnly);
  void SyncBody(detail::BodyState& b, float dt);
  void WriteBack(float dt);
  void Interpolate();
  void RefreshPairs(btCollisionObject& object);
  void ApplyGravity(detail::BodyState& b);

  // Contacts.
  void FindContacts();
  void RaiseContactEvents();
  void DropPairsOf(detail::ColliderState& s);
  void Deliver(EventKind kind, const ContactPair& pair, uint8_t sides);
  ContactPair* FindPair(uint64_t key);
  detail::ColliderState* ColliderOf(const btCollisionObject* object, int childIndex) const;
};

}  // namespace engine
