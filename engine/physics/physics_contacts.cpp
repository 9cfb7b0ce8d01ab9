// Contacts: which colliders touch after a step, and the enter, stay and
// exit callbacks on the components of both objects. A callback may disable
// or destroy anything: pairs are found again by key after every call, and a
// collider that left the world is never reported again. The world's
// teardown raises nothing.
#include <algorithm>

#include "engine/physics/physics_internal.h"
#include "engine/world/world.h"

namespace engine {

using detail::BodyState;
using detail::ColliderState;

namespace {

uint64_t KeyOf(const ColliderState& a, const ColliderState& b) {
  return (uint64_t(std::min(a.serial, b.serial)) << 32) | std::max(a.serial, b.serial);
}

bool ByKey(const ContactPair& x, const ContactPair& y) { return x.key < y.key; }

Rigidbody* BodyOf(const Collider& c) {
  const ColliderState* s = c.slot.state;
  return s && s->body ? s->body->body : nullptr;
}

Vector3 VelocityOf(const Collider& c) {
  const ColliderState* s = c.slot.state;
  return s && s->body && s->body->rigid ? detail::ToGlm(s->body->rigid->getLinearVelocity()) : Vector3(0);
}

}  // namespace

ColliderState* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* object, int childIndex) const {
  switch (object->getUserIndex2()) {
    case detail::kOwnerCollider:
      return static_cast<ColliderState*>(object->getUserPointer());
    case detail::kOwnerBody: {
      auto* b = static_cast<BodyState*>(object->getUserPointer());
      if (childIndex >= 0 && size_t(childIndex) < b->parts.size()) return b->parts[size_t(childIndex)];
      return b->parts.size() == 1 ? b->parts[0] : nullptr;
    }
    default:
      return nullptr;
  }
}

void PhysicsWorld::Impl::FindContacts() {
  scratch.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
    const size_t first = scratch.size();  // pairs found in this manifold start here
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
      const btManifoldPoint& point = manifold.getContactPoint(i);
      if (point.getDistance() > detail::kTouchDistance) continue;
      ColliderState* s0 = ColliderOf(manifold.getBody0(), point.m_index0);
      ColliderState* s1 = ColliderOf(manifold.getBody1(), point.m_index1);
      if (!s0 || !s1 || s0 == s1 || !s0->inWorld || !s1->inWorld) continue;
      const uint64_t key = KeyOf(*s0, *s1);
      auto found = std::find_if(scratch.begin() + std::ptrdiff_t(first), scratch.end(),
                                [key](const ContactPair& p) { return p.key == key; });
      if (found == scratch.end()) {
        ContactPair& pair = scratch.emplace_back();
        pair.key = key;
        pair.a = s0->serial < s1->serial ? s0 : s1;
        pair.b = pair.a == s0 ? s1 : s0;
        pair.refA = Ref<Collider>(pair.a->collider);
        pair.refB = Ref<Collider>(pair.b->collider);
        pair.trigger = s0->asTrigger || s1->asTrigger;
        found = scratch.end() - 1;
      }
      ContactPair& pair = *found;
      // Bullet's normal points from body 1 to body 0; pairs keep it from b to a.
      const Vector3 normal = detail::ToGlm(point.m_normalWorldOnB) * (pair.a == s0 ? 1.0f : -1.0f);
      pair.impulse += normal * point.getAppliedImpulse();
      if (pair.contactCount < Collision::kMaxContacts) {
        ContactPoint& c = pair.contacts[pair.contactCount++];
        c.point =
            (detail::ToGlm(point.getPositionWorldOnA()) + detail::ToGlm(point.getPositionWorldOnB())) * 0.5f;
        c.normal = normal;
        c.separation = point.getDistance();
      }
    }
  }
  std::sort(scratch.begin(), scratch.end(), ByKey);
  // One pair may come from more than one manifold (parts of compound bodies).
  size_t out = 0;
  for (size_t i = 0; i < scratch.size(); ++i) {
    if (out > 0 && scratch[out - 1].key == scratch[i].key) {
      ContactPair& into = scratch[out - 1];
      into.impulse += scratch[i].impulse;
      for (int k = 0; k < scratch[i].contactCount && into.contactCount < Collision::kMaxContacts; ++k)
        into.contacts[into.contactCount++] = scratch[i].contacts[k];
      continue;
    }
    if (out != i) scratch[out] = scratch[i];
    ++out;
  }
  scratch.resize(out);
}

void PhysicsWorld::Impl::RaiseContactEvents() {
  events.clear();
  exits.clear();
  size_t i = 0, j = 0;
  while (i < pairs.size() || j < scratch.size()) {
    if (j == scratch.size() || (i < pairs.size() && pairs[i].key < scratch[j].key)) {
      if (pairs[i].announced) exits.push_back(pairs[i]);
      ++i;
    } else if (i == pairs.size() || scratch[j].key < pairs[i].key) {
      events.push_back({EventKind::Enter, scratch[j].key});
      ++j;
    } else if (pairs[i].trigger != scratch[j].trigger) {
      // One of the two became, or stopped being, a trigger: the collision
      // ends and a trigger contact begins (or the other way round).
      if (pairs[i].announced) exits.push_back(pairs[i]);
      events.push_back({EventKind::Enter, scratch[j].key});
      ++i;
      ++j;
    } else {
      scratch[j].announced = pairs[i].announced;
      events.push_back({pairs[i].announced ? EventKind::Stay : EventKind::Enter, scratch[j].key});
      ++i;
      ++j;
    }
  }
  pairs.swap(scratch);
  for (size_t k = 0; k < exits.size(); ++k) {
    const ContactPair ended = exits[k];
    Deliver(EventKind::Exit, ended, ended.announced);
  }
  for (size_t k = 0; k < events.size(); ++k) {
    const ContactPair* live = FindPair(events[k].key);
    if (!live) continue;  // a callback took one of the two out of the world
    const ContactPair pair = *live;
    Deliver(events[k].kind, pair, 3);
  }
}

ContactPair* PhysicsWorld::Impl::FindPair(uint64_t key) {
  auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                             [](const ContactPair& p, uint64_t k) { return p.key < k; });
  return it != pairs.end() && it->key == key ? &*it : nullptr;
}

void PhysicsWorld::Impl::DropPairsOf(ColliderState& s) {
  if (world.tearingDown()) {
    // The whole world goes: nothing leaves anything, and no game code runs
    // for it (a listener may already be gone, or would make new objects).
    std::erase_if(pairs, [&s](const ContactPair& p) { return p.a == &s || p.b == &s; });
    return;
  }
  if (size_t(removalDepth) >= removalScratch.size()) removalScratch.emplace_back();
  std::vector<ContactPair>& ended = removalScratch[size_t(removalDepth)];
  ended.clear();
  for (const ContactPair& p : pairs)
    if ((p.a == &s || p.b == &s) && p.announced) ended.push_back(p);
  std::erase_if(pairs, [&s](const ContactPair& p) { return p.a == &s || p.b == &s; });
  // A callback may take more colliders out (one level deeper) and so grow
  // removalScratch: the list is read by index.
  const size_t depth = size_t(removalDepth++);
  for (size_t k = 0; k < removalScratch[depth].size(); ++k) {
    const ContactPair pair = removalScratch[depth][k];
    Deliver(EventKind::Exit, pair, pair.announced);
  }
  --removalDepth;
}

namespace {

// Raises one callback on every listening, enabled component of `self`'s
// object. Stops when the object, or (for enter and stay) either collider,
// is gone.
template <class Call>
void RaiseOn(World& world, Collider& self, const Ref<Collider>& otherRef, bool exit, uint8_t hook,
             Call&& call) {
  SceneObject& object = self.gameObject();
  Ref<SceneObject> alive(&object);
  Ref<Collider> selfRef(&self);
  for (size_t i = 0; i < object.componentCount(); ++i) {
    // An object being deactivated or destroyed hears nothing more.
    if (!alive || !otherRef || !selfRef || object.destroyQueued() || !object.activeInHierarchy()) return;
    if (!exit && (!self.slot.state || !self.slot.state->inWorld || !otherRef->slot.state ||
                  !otherRef->slot.state->inWorld))
      return;
    Component& c = object.GetComponentAt(i);
    if (!(c.Hooks() & hook) || !c.isActiveAndEnabled() || c.destroyQueued()) continue;
    world.Guarded(c, [&] { call(c); });
  }
}

Collision CollisionFor(const ContactPair& pair, bool sideA, Collider& self, Collider& other) {
  Collision collision;
  collision.collider = &other;
  collision.rigidbody = BodyOf(other);
  collision.relativeVelocity = VelocityOf(other) - VelocityOf(self);
  const float sign = sideA ? 1.0f : -1.0f;
  collision.impulse = pair.impulse * sign;
  collision.contactCount = pair.contactCount;
  for (int i = 0; i < pair.contactCount; ++i) {
    collision.contacts[i] = pair.contacts[i];
    collision.contacts[i].normal *= sign;
  }
  return collision;
}

}  // namespace

void PhysicsWorld::Impl::Deliver(EventKind kind, const ContactPair& pair, uint8_t sides) {
  const bool exit = kind == EventKind::Exit;
  for (int side = 0; side < 2; ++side) {
    const uint8_t bit = side == 0 ? 1 : 2;
    if (!(sides & bit)) continue;
    Collider* self = (side == 0 ? pair.refA : pair.refB).get();
    const Ref<Collider>& otherRef = side == 0 ? pair.refB : pair.refA;
    Collider* other = otherRef.get();
    if (!self || !other) return;
    if (!exit) {
      if (!self->slot.state || !self->slot.state->inWorld || !other->slot.state ||
          !other->slot.state->inWorld)
        return;
      // A collider whose destruction is pending at the end of the frame
      // takes part in nothing more (its exit comes when it goes).
      if (self->destroyQueued() || other->destroyQueued() || other->gameObject().destroyQueued()) return;
      if (kind == EventKind::Enter)
        if (ContactPair* live = FindPair(pair.key)) live->announced |= bit;
    }
    if (pair.trigger) {
      RaiseOn(world, *self, otherRef, exit, kHookTrigger, [&](Component& c) {
        switch (kind) {
          case EventKind::Enter:
            c.OnTriggerEnter(*other);
            break;
          case EventKind::Stay:
            c.OnTriggerStay(*other);
            break;
          case EventKind::Exit:
            c.OnTriggerExit(*other);
            break;
        }
      });
    } else {
      Collision collision;
      if (exit) {
        collision.collider = other;
        collision.rigidbody = BodyOf(*other);
      } else {
        collision = CollisionFor(pair, side == 0, *self, *other);
      }
      RaiseOn(world, *self, otherRef, exit, kHookCollision, [&](Component& c) {
        switch (kind) {
          case EventKind::Enter:
            c.OnCollisionEnter(collision);
            break;
          case EventKind::Stay:
            c.OnCollisionStay(collision);
            break;
          case EventKind::Exit:
            c.OnCollisionExit(collision);
            break;
        }
      });
    }
  }
}

}  // namespace engine
