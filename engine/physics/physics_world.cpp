/*
 * Keeps a Bullet world in step with the scene's colliders and bodies. Enabling a component makes
 * its state, which Impl owns until release; solid colliders on a body's object become children of
 * its compound shape, and the rest get collision objects of their own. A step takes in scene
 * changes, simulates, writes poses back to the transforms and then turns to contacts. Between
 * steps SyncTransforms takes in moved transforms, and Interpolate smooths what is rendered. Stored
 * ticks tell moves made by the scene from poses written here.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/world/world.h"

namespace engine {

using detail::BodyState;
using detail::ColliderState;

namespace detail {

Vector3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
// glm's constructor takes w first, Bullet's takes it last.
Quaternion ToGlm(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

// Bullet asks this when two bounds begin to overlap and keeps the pair if the answer is yes, so a
// later change of layer or matrix needs RefreshPairs. Each side's group must be in the other's
// mask; static scenery accepts bodies alone, so two static colliders do not pair.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  auto* objectA = static_cast<const btCollisionObject*>(a->m_clientObject);
  auto* objectB = static_cast<const btCollisionObject*>(b->m_clientObject);
  // Colliders that move with the same body never touch each other.
  const int moverA = objectA->getUserIndex3(), moverB = objectB->getUserIndex3();
  // Serial 0 means no mover, so two colliders without a body must not count as moving together.
  if (moverA != 0 && moverA == moverB) return false;
  const int layerA = objectA->getUserIndex(), layerB = objectB->getUserIndex();
  // One lookup is enough because IgnoreLayerCollision sets both directions. If layers 3 and 5
  // ignore each other, bit 5 is set in row 3.
  return !((ignoreMatrix[layerA] >> layerB) & 1u);
}

}  // namespace detail

namespace {

// Shapes are built without the sign of a mirrored scale; RebuildBody applies the sign to the
// centres of the parts instead.
Vector3 AbsScale(const Transform& t) { return glm::abs(t.lossyScale()); }

// A rough volume of a shape, to weigh the parts of a body for its centre of mass.
float VolumeOf(const btCollisionShape& shape) {
  // Takes the product of the bounding box's sides, so a 1 by 2 by 3 box weighs about 6. The small
  // floor keeps a flat shape from weighing nothing, which would leave a body of flat parts without
  // a centre.
  btVector3 min, max;
  btTransform identity;
  identity.setIdentity();
  shape.getAabb(identity, min, max);
  const btVector3 e = max - min;
  return std::max(e.x() * e.y() * e.z(), 1e-9f);
}

}  // namespace

// --- Impl --------------------------------------------------------------------

PhysicsWorld::Impl::Impl(World& world) : world(world) {
  dynamics.setGravity(detail::ToBt(gravity));
  dynamics.getSolverInfo().m_numIterations = kDefaultSolverIterations;
  // Only moving objects get their bounds refreshed every step; static
  // scenery is refreshed when its transform moves.
  dynamics.setForceUpdateAllAabbs(false);
  filter.ignoreMatrix = ignoreMatrix;
  // With a callback set, Bullet skips its own group and mask test, which is why PairFilter makes
  // it first.
  dynamics.getPairCache()->setOverlapFilterCallback(&filter);
  // Room for the usual number of contacts and hits, so that steps and
  // queries do not grow their buffers in play.
  for (auto* list : {&pairs, &scratch, &exits}) list->reserve(128);
  events.reserve(128);
  queryHits.reserve(64);
}

PhysicsWorld::Impl::~Impl() {
  // Components outlive their world's physics only while the world is being
  // torn down; they find their slot empty.
  for (BodyState* b : ownedBodies) {
    // Bullet keeps plain pointers, so an object leaves the world before it is deleted. Bodies go
    // ahead of colliders, as their compounds point at shapes that the collider states own.
    if (b->rigid && b->rigid->getBroadphaseHandle()) dynamics.removeRigidBody(b->rigid.get());
    // An empty slot keeps the component's destructor from releasing the state a second time.
    b->body->slot.state = nullptr;
    delete b;
  }
  for (ColliderState* s : owned) {
    if (s->object && s->object->getBroadphaseHandle()) dynamics.removeCollisionObject(s->object.get());
    s->collider->slot.state = nullptr;
    delete s;
  }
}

// Makes the state on first use and keeps it through later disabling. The serial comes from a
// counter shared with bodies and gives queries a fixed order for ties.
ColliderState& PhysicsWorld::Impl::StateOf(Collider& c) {
  if (!c.slot.state) {
    auto* s = new ColliderState;
    s->world = this;
    s->collider = &c;
    s->serial = nextSerial++;
    c.slot.state = s;
    owned.push_back(s);
  }
  return *c.slot.state;
}

// Works as it does for colliders; the body's serial also serves as the mover number that
// PairFilter compares.
BodyState& PhysicsWorld::Impl::StateOf(Rigidbody& r) {
  if (!r.slot.state) {
    auto* b = new BodyState;
    b->world = this;
    b->body = &r;
    b->serial = nextSerial++;
    r.slot.state = b;
    ownedBodies.push_back(b);
  }
  return *r.slot.state;
}

// Notes the scale and parameters the shape was made from, which later calls compare to see whether
// it is out of date. The old shape is freed here, so a body that has it as a part must be rebuilt
// next.
void PhysicsWorld::Impl::BuildShape(ColliderState& s) {
  s.scale = AbsScale(s.collider->transform());
  s.params = s.collider->Params();
  s.shape.reset(s.collider->CreateShape(s.scale));
  if (s.object) s.object->setCollisionShape(s.shape.get());
}

void PhysicsWorld::Impl::PlaceOwnObject(ColliderState& s) {
  const Transform& t = s.collider->transform();
  // TransformPoint scales and turns the collider's centre offset along with the object.
  btTransform pose(detail::ToBt(t.rotation()), detail::ToBt(t.TransformPoint(s.collider->center)));
  s.object->setWorldTransform(pose);
  // Giving both transforms the same pose shows Bullet a placement, with no motion between the two.
  s.object->setInterpolationWorldTransform(pose);
  // Static objects do not get their bounds refreshed by the step, so a move has to do it here.
  if (s.object->getBroadphaseHandle()) dynamics.updateSingleAabb(s.object.get());
}

// Gives the collider its role. It becomes a part of the body on its own object if that body is in
// the world, the collider is no trigger, and its shape is convex or the body kinematic. Otherwise
// it gets its own object: kinematic if a body in the world moves it, static if not.
void PhysicsWorld::Impl::AddCollider(ColliderState& s) {
  Collider& c = *s.collider;
  s.asTrigger = c.isTrigger;
  s.layer = c.gameObject().layer();
  Rigidbody* own = c.GetComponent<Rigidbody>();
  BodyState* body = own && own->slot.state && own->slot.state->inWorld ? own->slot.state : nullptr;
  Rigidbody* mover = c.GetComponentInParent<Rigidbody>();
  // The mover may sit on a parent, so a trigger or a child's collider still knows which body
  // carries it and does not touch that body.
  s.moverSerial = mover && mover->slot.state && mover->slot.state->inWorld ? mover->slot.state->serial : 0;
  // A collider that is disabled and enabled again unchanged keeps its shape.
  if (!s.shape || s.params != c.Params() || s.scale != AbsScale(c.transform())) BuildShape(s);

  const bool solidPart = body && !s.asTrigger && (c.IsConvex() || own->isKinematic());
  if (body && !s.asTrigger && !solidPart)
    Log::Warning("A non-convex MeshCollider cannot be part of the moving body on '" +
                 c.gameObject().GetName() + "'; it moves with the body as scenery instead");
  if (solidPart) {
    s.body = body;
    body->parts.push_back(&s);
    // The rebuild is put off, so that several colliders joining one body cost a single rebuild.
    body->shapeDirty = true;
  } else {
    // The object outlives removal from the world, so it may come back here in a new role.
    if (!s.object) {
      s.object = std::make_unique<btCollisionObject>();
      s.object->setCollisionShape(s.shape.get());
      s.object->setUserPointer(&s);
      s.object->setUserIndex2(detail::kOwnerCollider);
      s.object->setFriction(detail::kFriction);
    }
    // Flags left from an earlier role are cleared first; otherwise a former trigger would stay
    // without contact response.
    int flags = s.object->getCollisionFlags() &
                ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_KINEMATIC_OBJECT);
    if (s.asTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= s.moverSerial ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    s.object->setCollisionFlags(flags);
    s.object->setUserIndex(s.layer);
    s.object->setUserIndex3(static_cast<int>(s.moverSerial));
    // The pose must be set before the object is added, as Bullet works out its bounds from it at
    // that point.
    PlaceOwnObject(s);
    if (s.moverSerial) {
      // Staying active has Bullet refresh its bounds in each step while the body carries it.
      s.object->forceActivationState(DISABLE_DEACTIVATION);
      dynamics.addCollisionObject(s.object.get(), detail::kBodyGroup,
                                  detail::kStaticGroup | detail::kBodyGroup);
    } else {
      dynamics.addCollisionObject(s.object.get(), detail::kStaticGroup, detail::kBodyGroup);
      s.object->forceActivationState(ISLAND_SLEEPING);  // static: woken by nothing, refreshed when moved
    }
  }
  s.tick = c.transform().hierarchyChangeTick();
  // The index doubles as a mark of being listed, so a collider is not entered twice.
  if (s.listIndex < 0) {
    s.listIndex = static_cast<int>(colliders.size());
    colliders.push_back(&s);
  }
  s.inWorld = true;
}

// Takes the collider out of Bullet and the list but leaves inWorld and its contact pairs alone.
// Callers that only switch its role rely on that; Disable and ReleaseCollider finish the job
// themselves.
void PhysicsWorld::Impl::RemoveCollider(ColliderState& s) {
  if (s.body) {
    BodyState& body = *s.body;
    std::erase(body.parts, &s);
    s.body = nullptr;
    RebuildBody(body);  // the compound must not keep the part's shape
  }
  if (s.object && s.object->getBroadphaseHandle()) dynamics.removeCollisionObject(s.object.get());
  if (s.listIndex >= 0) {
    // The last entry fills the gap: removing B from A, B, C, D leaves A, D, C. The collider's own
    // index is reset at the end because it may itself be the last entry.
    ColliderState* last = colliders.back();
    colliders[static_cast<size_t>(s.listIndex)] = last;
    last->listIndex = s.listIndex;
    colliders.pop_back();
    s.listIndex = -1;
  }
}

// Must follow each addRigidBody, which hands the world's gravity to a dynamic body that lacks the
// disabling flag.
void PhysicsWorld::Impl::ApplyGravity(BodyState& b) {
  btRigidBody& rigid = *b.rigid;
  if (b.body->useGravity()) {
    rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(detail::ToBt(gravity));
  } else {
    // The flag keeps Bullet from giving the body gravity again when it is added or when the
    // world's gravity changes.
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(btVector3(0, 0, 0));
  }
}

namespace {
void ApplyMassProps(BodyState& b) {
  btRigidBody& rigid = *b.rigid;
  const Rigidbody& r = *b.body;
  // Bullet takes a mass of 0 as immovable. That suits kinematic bodies, while a dynamic one gets a
  // tiny mass at the least.
  const float mass = r.isKinematic() ? 0.0f : std::max(r.mass(), 1e-7f);
  // With one part, the centre of mass is that part's centre, so its own inertia fits as it is.
  // Without parts the body gets the same inertia about all three axes, so torque can still turn
  // it.
  btVector3 inertia(0, 0, 0);
  if (mass > 0) {
    if (b.parts.size() == 1) b.parts[0]->shape->calculateLocalInertia(mass, inertia);
    else if (b.parts.empty()) inertia = btVector3(mass, mass, mass);
    else b.compound->calculateLocalInertia(mass, inertia);
  }
  rigid.setMassProps(mass, inertia);
  rigid.updateInertiaTensor();
  // setMassProps marks a body of mass 0 as static; the mark is removed so that a kinematic body
  // counts as moving.
  int flags = rigid.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (r.isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rigid.setCollisionFlags(flags);
  // Kinematic bodies are kept from sleeping. One that turns dynamic needs its state forced, since
  // the plain setter does not leave DISABLE_DEACTIVATION.
  if (r.isKinematic()) rigid.forceActivationState(DISABLE_DEACTIVATION);
  else if (rigid.getActivationState() == DISABLE_DEACTIVATION) rigid.forceActivationState(ACTIVE_TAG);
}

// A frozen axis gets factor 0. Constraints of 4 | 16 give a linear factor of (1, 0, 1) and an
// angular one of (0, 1, 1).
void ApplyFactors(BodyState& b) {
  const int32_t c = b.body->constraints();
  b.rigid->setLinearFactor(
      btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
  b.rigid->setAngularFactor(
      btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
}
}  // namespace

// Builds the compound shape anew from the current parts and sets up mass, tags and pose again. The
// body is taken out first and added back at the end if it is in the world, so that its proxy and
// pairs match the new shape.
void PhysicsWorld::Impl::RebuildBody(BodyState& b) {
  if (b.rigid && b.rigid->getBroadphaseHandle()) dynamics.removeRigidBody(b.rigid.get());
  const Transform& t = b.body->transform();
  const Vector3 signedScale = t.lossyScale();

  // Centre of mass: the volume-weighted centre of the parts.
  Vector3 com(0);
  // Parts of volume 1 at x = 0 and volume 3 at x = 2 put the centre at (0 × 1 + 2 × 3) / 4 = 1.5.
  // Without parts it stays at the object's origin.
  float total = 0;
  for (ColliderState* part : b.parts) {
    const float v = VolumeOf(*part->shape);
    com += part->collider->center * signedScale * v;
    total += v;
  }
  if (total > 0) com /= total;
  b.centerOfMass = com;

  auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.parts.size()));
  for (size_t i = 0; i < b.parts.size(); ++i) {
    ColliderState& part = *b.parts[i];
    // Bullet turns a body about its origin, so the children are shifted to make that the centre of
    // mass; the two parts above end up at -1.5 and 0.5.
    btTransform local(btQuaternion::getIdentity(), detail::ToBt(part.collider->center * signedScale - com));
    compound->addChildShape(local, part.shape.get());
    // The child's number follows the order of the parts, so a part can be found from the child
    // that was hit.
    part.childIndex = static_cast<int>(i);
  }
  btCollisionShape* shape = compound.get();
  if (b.parts.empty()) {
    // A rigid body needs a shape even without colliders; the empty one touches nothing.
    if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
    shape = b.empty.get();
  }
  if (!b.rigid) {
    // The mass of 0 is a placeholder that ApplyMassProps replaces below.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
    info.m_friction = detail::kFriction;
    info.m_linearSleepingThreshold = detail::kSleepSpeed;
    info.m_angularSleepingThreshold = detail::kSleepSpeed;
    info.m_rollingFriction = 0.0f;
    info.m_restitution = 0.0f;
    b.rigid = std::make_unique<btRigidBody>(info);
    b.rigid->setUserPointer(&b);
    b.rigid->setUserIndex2(detail::kOwnerBody);
  } else {
    b.rigid->setCollisionShape(shape);
  }
  b.compound = std::move(compound);  // the old compound goes after the body stopped using it
  ApplyMassProps(b);
  ApplyFactors(b);
  b.rigid->setDamping(0, 0);  // drag is applied per step (SyncBody)
  // PairFilter and the queries read the same tags from bodies as from colliders' own objects: the
  // layer here and the mover number next.
  b.rigid->setUserIndex(b.body->gameObject().layer());
  b.rigid->setUserIndex3(static_cast<int>(b.serial));
  b.shapeDirty = false;
  PlaceBody(b);
  // PlaceBody leaves a kinematic body's earlier pose alone. After a rebuild the centre of mass may
  // have shifted, and that must not pass for motion.
  b.rigid->setInterpolationWorldTransform(b.rigid->getWorldTransform());
  if (b.inWorld) {
    // A body without parts gets mask 0: it pairs with nothing but still moves.
    dynamics.addRigidBody(b.rigid.get(), detail::kBodyGroup,
                          b.parts.empty() ? 0 : detail::kStaticGroup | detail::kBodyGroup);
    ApplyGravity(b);
  }
}

// Carries the transform's pose, or a pending move target in its place, to the rigid body. Bullet's
// origin is the centre of mass: a position of (0, 1, 0) with a centre at (1.5, 0, 0) and no
// rotation becomes (1.5, 1, 0).
void PhysicsWorld::Impl::PlaceBody(BodyState& b) {
  const Transform& t = b.body->transform();
  const Quaternion rotation = b.moveRotation ? b.targetRotation : t.rotation();
  const Vector3 position = b.movePosition ? b.targetPosition : t.position();
  btTransform pose(detail::ToBt(rotation), detail::ToBt(position + rotation * b.centerOfMass));
  b.rigid->setWorldTransform(pose);
  if (!b.body->isKinematic()) {
    // A dynamic body is teleported; a kinematic one keeps its last pose as
    // the start of the move, so that it gets a velocity and pushes.
    b.rigid->setInterpolationWorldTransform(pose);
    b.rigid->activate(true);
  }
  if (b.rigid->getBroadphaseHandle()) dynamics.updateSingleAabb(b.rigid.get());
  // Both remembered poses become the new one, so Interpolate does not blend across the jump.
  b.currentPosition = b.previousPosition = position;
  b.currentRotation = b.previousRotation = rotation;
  // Noting the tick keeps the same move from being applied again.
  b.tick = t.hierarchyChangeTick();
}

void PhysicsWorld::Impl::AddBody(BodyState& b) {
  // Set before the colliders are added again below, because AddCollider accepts a body only once
  // it is in the world.
  b.inWorld = true;
  b.listIndex = static_cast<int>(bodies.size());
  bodies.push_back(&b);
  // This first build makes the rigid body; the one after the loop takes in the parts that joined
  // meanwhile.
  RebuildBody(b);
  // Colliders already in the world on this object become its parts; those
  // below it start moving with it.
  b.body->gameObject().ForEachInHierarchy([&](SceneObject& o) {
    for (size_t i = 0; i < o.componentCount(); ++i)
      if (auto* c = dynamic_cast<Collider*>(&o.GetComponentAt(i));
          c && c->slot.state && c->slot.state->inWorld) {
        // Removing and adding again switches the role, while contact pairs carry on because
        // neither call touches them.
        RemoveCollider(*c->slot.state);
        AddCollider(*c->slot.state);
      }
  });
  if (b.shapeDirty) RebuildBody(b);
  Rigidbody& r = *b.body;
  // Velocities set before the body entered the world are handed over now that the rigid body
  // exists. The exchange empties them, so that they apply once.
  if (r.pendingVelocity_ != Vector3(0) || r.pendingAngularVelocity_ != Vector3(0)) {
    r.SetVelocity(std::exchange(r.pendingVelocity_, Vector3(0)));
    r.SetAngularVelocity(std::exchange(r.pendingAngularVelocity_, Vector3(0)));
  }
}

void PhysicsWorld::Impl::RemoveBody(BodyState& b) {
  // Cleared first, so that AddCollider below no longer takes this body for the colliders' owner or
  // mover.
  b.inWorld = false;
  if (b.rigid && b.rigid->getBroadphaseHandle()) dynamics.removeRigidBody(b.rigid.get());
  if (b.listIndex >= 0) {
    BodyState* last = bodies.back();
    bodies[static_cast<size_t>(b.listIndex)] = last;
    last->listIndex = b.listIndex;
    bodies.pop_back();
    b.listIndex = -1;
  }
  // Its colliders stay as scenery while their object stays active; those of
  // an object being deactivated leave with it. (A callback below may take
  // another body out, one level deeper: the lists are read by index.)
  const size_t depth = size_t(leavingDepth);
  if (depth >= leavingScratch.size()) leavingScratch.emplace_back();
  leavingScratch[depth].clear();
  std::vector<ColliderState*>& parts = b.parts;
  while (!parts.empty()) {
    ColliderState& part = *parts.back();
    parts.pop_back();
    // With the link to the body cut, RemoveCollider does not rebuild the compound for each part
    // taken out.
    part.body = nullptr;
    RemoveCollider(part);
    if (part.collider->gameObject().activeInHierarchy()) {
      AddCollider(part);
    } else {
      part.inWorld = false;
      leavingScratch[depth].emplace_back(part.collider);
    }
  }
  b.compound.reset();
  // The rigid body is kept for a later enabling and must not go on pointing at the compound just
  // freed.
  if (b.rigid) b.rigid->setCollisionShape(b.empty ? b.empty.get() : nullptr);
  b.shapeDirty = true;
  // Their exits come last: a callback may change anything, this body included.
  ++leavingDepth;
  // An earlier callback may have destroyed a later collider, so each is fetched and checked just
  // before its pairs are dropped.
  for (size_t k = 0; k < leavingScratch[depth].size(); ++k)
    if (Collider* c = leavingScratch[depth][k].get(); c && c->slot.state) DropPairsOf(*c->slot.state);
  --leavingDepth;
}

void PhysicsWorld::Impl::RefreshPairs(btCollisionObject& object) {
  // The broadphase only looks at a pair again when it is made anew.
  if (!object.getBroadphaseHandle()) return;
  btBroadphaseProxy* proxy = object.getBroadphaseHandle();
  // Read now, because removing the object destroys its proxy.
  const int group = proxy->m_collisionFilterGroup, mask = proxy->m_collisionFilterMask;
  if (auto* rigid = btRigidBody::upcast(&object)) {
    dynamics.removeRigidBody(rigid);
    dynamics.addRigidBody(rigid, group, mask);
    if (auto* b = static_cast<BodyState*>(rigid->getUserPointer())) ApplyGravity(*b);
  } else {
    // The state is put back, so that static scenery stays asleep and carried scenery awake.
    const int state = object.getActivationState();
    dynamics.removeCollisionObject(&object);
    dynamics.addCollisionObject(&object, group, mask);
    object.forceActivationState(state);
  }
}

// --- Sync --------------------------------------------------------------------

void PhysicsWorld::Impl::SyncCollider(ColliderState& s, bool placementOnly) {
  Collider& c = *s.collider;
  const Transform& t = c.transform();
  const uint64_t tick = t.hierarchyChangeTick();
  // Queries ask for placement only; changes of layer or parameters wait for the next step.
  if (!placementOnly) {
    const int layer = c.gameObject().layer();
    if (layer != s.layer) {
      s.layer = layer;
      if (s.object) {
        s.object->setUserIndex(layer);
        RefreshPairs(*s.object);
      }
    }
  }
  // The scale is compared only after the transform's tick has moved, which spares working it out
  // for colliders at rest.
  const bool reshape =
      (!placementOnly && s.params != c.Params()) || (tick != s.tick && s.scale != AbsScale(t));
  if (reshape) {
    BuildShape(s);
    // A part's shape belongs to the body's compound, and its size affects the centre of mass, so
    // the whole body is rebuilt.
    if (s.body) RebuildBody(*s.body);
    else RefreshPairs(*s.object);
  }
  if (tick != s.tick) {
    s.tick = tick;
    // A part has no pose of its own to set; the body carries it.
    if (!s.body) PlaceOwnObject(s);
  }
}

void PhysicsWorld::Impl::SyncBody(BodyState& b, float dt) {
  Rigidbody& r = *b.body;
  // The rebuild comes first, so that the layer, placement and drag below work on the current rigid
  // body.
  if (b.shapeDirty) RebuildBody(b);
  const int layer = r.gameObject().layer();
  if (layer != b.rigid->getUserIndex()) {
    b.rigid->setUserIndex(layer);
    RefreshPairs(*b.rigid);
  }
  const uint64_t tick = r.transform().hierarchyChangeTick();
  if (tick != b.tick || b.movePosition || b.moveRotation) PlaceBody(b);
  if (dt > 0 && !r.isKinematic() && b.rigid->isActive()) {
    // Drag: velocity loses drag × dt of itself per step.
    const float linear = std::max(0.0f, 1.0f - r.drag() * dt);
    // Clamped at 0 so that strong drag stops the body and does not reverse it: with a step of
    // 0.02, a drag of 2 leaves 0.96 of the speed, and a drag of 60 leaves 0, not -0.2.
    const float angular = std::max(0.0f, 1.0f - r.angularDrag() * dt);
    b.rigid->setLinearVelocity(b.rigid->getLinearVelocity() * linear);
    b.rigid->setAngularVelocity(b.rigid->getAngularVelocity() * angular);
  }
}

void PhysicsWorld::SyncTransforms() {
  Impl& w = *impl_;
  // The clock has not moved since the last sync, so there is no transform to take in, and repeated
  // queries cost next to nothing.
  if (w.syncedClock == detail::transformClock) return;
  for (size_t i = 0; i < w.colliders.size(); ++i) w.SyncCollider(*w.colliders[i], true);
  for (size_t i = 0; i < w.bodies.size(); ++i) {
    BodyState& b = *w.bodies[i];
    // A rebuild also places the body, so one of the two is enough.
    if (b.shapeDirty) w.RebuildBody(b);
    else if (b.body->transform().hierarchyChangeTick() != b.tick) w.PlaceBody(b);
  }
  w.syncedClock = detail::transformClock;
}

// After the step, kinematic bodies take their move targets, sleeping ones keep their transform,
// and active ones get the simulated pose. The tick is noted after writing, so that the next sync
// does not take the result for a move by the scene.
void PhysicsWorld::Impl::WriteBack(float /*dt*/) {
  for (BodyState* b : bodies) {
    Rigidbody& r = *b->body;
    Transform& t = r.transform();
    if (r.isKinematic()) {
      if (b->movePosition) t.SetPosition(b->targetPosition);
      if (b->moveRotation) t.SetRotation(b->targetRotation);
      b->movePosition = b->moveRotation = false;
      b->tick = t.hierarchyChangeTick();
      continue;
    }
    b->movePosition = b->moveRotation = false;
    if (!b->rigid->isActive()) {
      // With both remembered poses equal, Interpolate leaves a sleeping body alone.
      b->previousPosition = b->currentPosition;
      b->previousRotation = b->currentRotation;
      continue;
    }
    const btTransform& pose = b->rigid->getWorldTransform();
    const Quaternion rotation = detail::ToGlm(pose.getRotation());
    // Undoes the shift made in PlaceBody: (1.5, 1, 0) less a centre of (1.5, 0, 0) gives back (0,
    // 1, 0).
    const Vector3 position = detail::ToGlm(pose.getOrigin()) - rotation * b->centerOfMass;
    t.SetPosition(position);
    t.SetRotation(rotation);
    b->previousPosition = b->currentPosition;
    b->previousRotation = b->currentRotation;
    b->currentPosition = position;
    b->currentRotation = rotation;
    b->tick = t.hierarchyChangeTick();
  }
}

void PhysicsWorld::Impl::Interpolate() {
  const TimeState& time = world.time();
  if (time.fixedDeltaTime <= 0) return;
  // How far the frame's time has got past the last fixed step: at time 1.03, with the step at 1.02
  // and a step length of 0.02, alpha is 0.5 and the body is shown halfway.
  const float alpha =
      std::clamp(static_cast<float>((time.time - time.fixedTime) / time.fixedDeltaTime), 0.0f, 1.0f);
  for (BodyState* b : bodies) {
    Rigidbody& r = *b->body;
    if (r.interpolation() != RigidbodyInterpolation::Interpolate || r.isKinematic()) continue;
    if (b->previousPosition == b->currentPosition && b->previousRotation == b->currentRotation) continue;
    Transform& t = r.transform();
    // The transform alone changes; the rigid body stays at its simulated pose, from which the next
    // step goes on.
    t.SetPosition(glm::mix(b->previousPosition, b->currentPosition, alpha));
    t.SetRotation(glm::slerp(b->previousRotation, b->currentRotation, alpha));
    b->tick = t.hierarchyChangeTick();  // shown placement, not a move
  }
}

// --- PhysicsWorld ------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {
  // The callbacks hold this object's address, so they must be unsubscribed before it goes.
  impl_->stepToken = world.onPhysicsStep.Subscribe([this] { Step(impl_->world.time().fixedDeltaTime); });
  impl_->renderToken = world.onRender.Subscribe([this] { impl_->Interpolate(); });
}

PhysicsWorld::~PhysicsWorld() {
  impl_->world.onPhysicsStep.Unsubscribe(impl_->stepToken);
  impl_->world.onRender.Unsubscribe(impl_->renderToken);
}

void PhysicsWorld::Step(float dt) {
  Impl& w = *impl_;
  if (dt <= 0) return;
  for (size_t i = 0; i < w.colliders.size();) {
    ColliderState& s = *w.colliders[i];
    if (s.asTrigger != s.collider->isTrigger) {
      // A collider that became (or stopped being) a trigger moves between
      // its body and the scenery; its contacts carry on under the new role.
      // It goes to the end of the list, where it is synced; the collider
      // that took its place is synced next.
      w.RemoveCollider(s);
      w.AddCollider(s);
      continue;
    }
    w.SyncCollider(s, false);
    ++i;
  }
  // Bodies follow the colliders, whose sync may have marked them for a rebuild.
  for (size_t i = 0; i < w.bodies.size(); ++i) w.SyncBody(*w.bodies[i], dt);
  // With 0 substeps Bullet takes one step of exactly dt and keeps no time of its own.
  w.dynamics.stepSimulation(dt, 0, dt);
  w.WriteBack(dt);
  // Taken after WriteBack, so that the poses it wrote do not make the next query sync again.
  w.syncedClock = detail::transformClock;
  // Contacts come last, when transforms already show the result of the step.
  w.FindContacts();
  w.RaiseContactEvents();
}

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }
// Bullet passes a new gravity on to active bodies alone, so the loop gives it to the others; it
// does not wake them.
void PhysicsWorld::SetGravity(const Vector3& gravity) {
  impl_->gravity = gravity;
  impl_->dynamics.setGravity(detail::ToBt(gravity));
  for (BodyState* b : impl_->bodies) impl_->ApplyGravity(*b);  // sleeping ones too
}
int PhysicsWorld::solverIterations() const { return impl_->dynamics.getSolverInfo().m_numIterations; }
void PhysicsWorld::SetSolverIterations(int iterations) {
  impl_->dynamics.getSolverInfo().m_numIterations = std::max(1, iterations);
}
bool PhysicsWorld::queriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }

// Sets or clears the pair in both directions: for layers 3 and 5, bit 5 of row 3 and bit 3 of row
// 5. Layers out of range are logged and change nothing.
void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount) {
    Log::Error("IgnoreLayerCollision: layers are 0 to 31, not " + std::to_string(layer1) + " and " +
               std::to_string(layer2));
    return;
  }
  Impl& w = *impl_;
  const bool was = GetIgnoreLayerCollision(layer1, layer2);
  // Stopping here when nothing changes saves making all the pairs of both layers again.
  if (was == ignore) return;
  auto set = [&](int a, int b) {
    if (ignore) w.ignoreMatrix[a] |= 1u << b;
    else w.ignoreMatrix[a] &= ~(1u << b);
  };
  set(layer1, layer2);
  set(layer2, layer1);
  // Pairs are kept or dropped when they are made: make them again.
  for (ColliderState* s : w.colliders)
    if (s->object && (s->layer == layer1 || s->layer == layer2)) w.RefreshPairs(*s->object);
  // Parts of a body are covered by the body, which pairs under its own layer.
  for (BodyState* b : w.bodies)
    if (b->rigid->getUserIndex() == layer1 || b->rigid->getUserIndex() == layer2) w.RefreshPairs(*b->rigid);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount) return false;
  return (impl_->ignoreMatrix[layer1] >> layer2) & 1u;
}

void PhysicsWorld::Enable(Collider& collider) {
  ColliderState& s = impl_->StateOf(collider);
  if (s.inWorld) return;
  impl_->AddCollider(s);
}

// The state, shape and object are kept for the next Enable. The pairs are dropped last, once the
// collider is fully out, because that may run callbacks.
void PhysicsWorld::Disable(Collider& collider) {
  ColliderState* s = collider.slot.state;
  if (!s || !s->inWorld) return;
  impl_->RemoveCollider(*s);
  s->inWorld = false;
  impl_->DropPairsOf(*s);
}

// For a collider that is going for good: its pairs are erased without an exit being raised here,
// unlike in Disable.
void PhysicsWorld::Impl::ReleaseCollider(ColliderState* s) {
  Impl& w = *this;
  w.RemoveCollider(*s);
  s->inWorld = false;
  auto involves = [s](const ContactPair& p) { return p.a == s || p.b == s; };
  std::erase_if(w.pairs, involves);
  std::erase_if(w.scratch, involves);
  // Exits being delivered are read by index and reach their colliders by
  // Ref: they stay (a gone side hears nothing), only the pointer is cleared.
  auto forget = [s](ContactPair& p) {
    if (p.a == s) p.a = nullptr;
    if (p.b == s) p.b = nullptr;
  };
  for (ContactPair& p : w.exits) forget(p);
  for (auto& list : w.removalScratch)
    for (ContactPair& p : list) forget(p);
  std::erase(w.owned, s);
  s->collider->slot.state = nullptr;
  delete s;
}

void PhysicsWorld::Release(ColliderState* s) { impl_->ReleaseCollider(s); }

void PhysicsWorld::Enable(Rigidbody& body) {
  BodyState& b = impl_->StateOf(body);
  if (b.inWorld) return;
  impl_->AddBody(b);
}

// The rigid body stays with the state, so that enabling again can use it.
void PhysicsWorld::Disable(Rigidbody& body) {
  BodyState* b = body.slot.state;
  if (!b || !b->inWorld) return;
  impl_->RemoveBody(*b);
}

void PhysicsWorld::Impl::ReleaseBody(BodyState* b) {
  Impl& w = *this;
  if (b->inWorld) w.RemoveBody(*b);
  // RemoveBody has already emptied the parts of a body that was in the world; this covers one that
  // was not.
  for (ColliderState* part : b->parts) part->body = nullptr;
  // Colliders below it that moved with it keep their serial tag until they
  // are next added; nothing pairs with a body that is gone.
  std::erase(w.ownedBodies, b);
  b->body->slot.state = nullptr;
  delete b;
}

void PhysicsWorld::Release(BodyState* b) { impl_->ReleaseBody(b); }

size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

}  // namespace engine
