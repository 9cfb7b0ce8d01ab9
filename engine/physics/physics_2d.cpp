/*
 * Mirrors each enabled 2D collider as a Box2D shape and a proxy in a dynamic tree, and answers
 * circle overlaps from that tree. Enabling a collider for the first time makes its state,
 * disabling takes only the proxy away, and the state lives until it is released or the world's
 * Impl goes. A query first re-reads colliders that changed, then lets the tree propose candidates,
 * tests each exactly and sorts the hits. The hit list and query parameters are shared members of
 * Impl, so each query overwrites the previous one's results.
 */
#include "engine/physics/physics_2d.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_polygon_shape.h>

#include "engine/physics/collider_2d.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace engine {

namespace detail {

struct Collider2DState {
  // Lets ReleaseCollider2DState reach the owning world from the state alone, whichever world is
  // current.
  Physics2DWorld::Impl* world = nullptr;
  Collider2D* collider = nullptr;
  // Given once, when the state is made, and kept through disabling and enabling again, so ties
  // keep their order.
  uint32_t serial = 0;
  int32_t proxy = b2_nullNode;
  // Position in Impl::enabled, or -1 while disabled; it doubles as the enabled flag.
  int listIndex = -1;
  b2CircleShape circle;
  b2PolygonShape box;
  b2Transform pose;
  // The tick, size, offset and shape kind are what Place last read; Sync compares them with the
  // collider to find changes.
  uint64_t tick = 0;
  Vector2 size{-1}, offset{0}, scale{0};
  bool isCircle = false;
  const b2Shape& shape() const {
    return isCircle ? static_cast<const b2Shape&>(circle) : static_cast<const b2Shape&>(box);
  }
};

}  // namespace detail

using detail::Collider2DState;

struct Physics2DWorld::Impl {
  b2DynamicTree tree;
  std::vector<Collider2DState*> enabled;
  std::vector<Collider2DState*> owned;
  uint32_t nextSerial = 1;
  struct Hit {
    float distance;
    Collider2DState* state;
  };
  std::vector<Hit> hits;

  // Removes in constant time by moving the last entry into the gap. listIndex is set to -1 last
  // because s may itself be the last entry, and the line that renumbers it would otherwise mark it
  // as enabled again.
  void Remove(Collider2DState& s) {
    if (s.listIndex < 0) return;
    tree.DestroyProxy(s.proxy);
    s.proxy = b2_nullNode;
    Collider2DState* last = enabled.back();
    enabled[static_cast<size_t>(s.listIndex)] = last;
    last->listIndex = s.listIndex;
    enabled.pop_back();
    s.listIndex = -1;
  }

  void Release(Collider2DState* s) {
    // The proxy's user data and the enabled list both point at s, so they must let go of it before
    // the delete.
    Remove(*s);
    std::erase(owned, s);
    s->collider->slot.state = nullptr;
    delete s;
  }

  // Walks owned rather than enabled, since disabled colliders keep their states too. Clearing the
  // slots keeps colliders that outlive this world from reaching freed memory.
  ~Impl() {
    for (Collider2DState* s : owned) {
      s->collider->slot.state = nullptr;
      delete s;
    }
  }

  // Reads the collider's placement and shape; answers its bounds.
  b2AABB Place(Collider2DState& s) {
    const Collider2D& c = *s.collider;
    const Transform& t = c.transform();
    const Vector3 position = t.TransformPoint(Vector3(c.offset, 0));
    // The angle is that of the rotated x axis seen in the XY plane: a quarter turn about z gives
    // right = (0, 1, 0), and atan2(1, 0) is pi/2.
    const Vector3 right = t.rotation() * Vector3(1, 0, 0);
    // A mirrored object has negative scale, but the shape's dimensions must stay positive.
    const Vector3 scale = glm::abs(t.lossyScale());
    s.pose.Set(b2Vec2(position.x, position.y), std::atan2(right.y, right.x));
    s.isCircle = c.IsCircle();
    s.size = c.ShapeSize();
    s.offset = c.offset;
    s.scale = Vector2(scale);
    if (s.isCircle) {
      s.circle.m_p.SetZero();
      // A circle cannot become an ellipse, so the larger axis wins: size.x 0.5 under scale (2, 3)
      // gives radius 1.5.
      s.circle.m_radius = std::max(s.size.x, 0.0f) * std::max(scale.x, scale.y);
    } else {
      // Box2D takes half sizes: width 1 under scale 2 gives hx = 1. The lower limit keeps a box of
      // zero size from collapsing into a degenerate polygon.
      const float hx = std::max(std::abs(s.size.x) * scale.x * 0.5f, 1e-4f);
      const float hy = std::max(std::abs(s.size.y) * scale.y * 0.5f, 1e-4f);
      s.box.SetAsBox(hx, hy);
      s.box.m_radius = 0;  // exact edges: no rounding skin for queries
    }
    s.tick = t.hierarchyChangeTick();
    b2AABB bounds;
    s.shape().ComputeAABB(&bounds, s.pose, 0);
    return bounds;
  }

  // Polls every enabled collider, so a query's cost includes this walk even when nothing moved.
  // Place also refreshes the pose that QueryCallback tests against.
  void Sync() {
    for (Collider2DState* s : enabled) {
      const Collider2D& c = *s->collider;
      if (s->tick == c.transform().hierarchyChangeTick() && s->size == c.ShapeSize() &&
          s->offset == c.offset && s->isCircle == c.IsCircle())
        continue;
      tree.MoveProxy(s->proxy, Place(*s), b2Vec2(0, 0));
    }
  }

  // Called by b2DynamicTree::Query for each proxy whose bounds meet the query's.
  const b2CircleShape* queryShape = nullptr;
  b2Transform queryPose;
  LayerMask queryMask;
  bool queryTriggers = true;
  // Returning true tells the tree to go on; false would end the query early, so rejected
  // candidates return true as well.
  bool QueryCallback(int32_t proxy) {
    auto* s = static_cast<Collider2DState*>(tree.GetUserData(proxy));
    const Collider2D& c = *s->collider;
    if (!queryMask.Contains(c.gameObject().layer()) || (!queryTriggers && c.isTrigger)) return true;
    // The tree stores enlarged bounds, and even tight bounds can meet where shapes do not, so the
    // exact test decides.
    if (!b2TestOverlap(queryShape, 0, &s->shape(), 0, queryPose, s->pose)) return true;
    // Measured to the shape's centre, offset included, not its edge: a large box around the query
    // point with its centre 5 away sorts behind a small one 2 away.
    const b2Vec2 d = s->pose.p - queryPose.p;
    hits.push_back({d.Length(), s});
    return true;
  }

  // The order matters: Sync updates the tree, then the query members are set, because
  // QueryCallback reads them during tree.Query. A negative radius counts as 0, which asks about a
  // point.
  void Overlap(const Vector2& point, float radius, LayerMask mask, bool triggers) {
    Sync();
    hits.clear();
    b2CircleShape circle;
    circle.m_radius = std::max(radius, 0.0f);
    queryShape = &circle;
    queryPose.Set(b2Vec2(point.x, point.y), 0);
    queryMask = mask;
    queryTriggers = triggers;
    b2AABB bounds;
    circle.ComputeAABB(&bounds, queryPose, 0);
    tree.Query(this, bounds);
    // The tree reports in no useful order. Serials are unique within the world, so equal distances
    // still sort the same way each time.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
      return a.distance != b.distance ? a.distance < b.distance : a.state->serial < b.state->serial;
    });
  }
};

Physics2DWorld::Physics2DWorld() : impl_(std::make_unique<Impl>()) {}
Physics2DWorld::~Physics2DWorld() = default;

void Physics2DWorld::Enable(Collider2D& c) {
  Impl& w = *impl_;
  // Only the first enabling allocates. The tree keeps the state's address as user data, so it must
  // not move while it has a proxy.
  if (!c.slot.state) {
    auto* s = new Collider2DState;
    s->world = &w;
    s->collider = &c;
    s->serial = w.nextSerial++;
    c.slot.state = s;
    w.owned.push_back(s);
  }
  Collider2DState& s = *c.slot.state;
  // Enabling twice must not create a second proxy.
  if (s.listIndex >= 0) return;
  s.proxy = w.tree.CreateProxy(w.Place(s), &s);
  s.listIndex = static_cast<int>(w.enabled.size());
  w.enabled.push_back(&s);
}

void Physics2DWorld::Disable(Collider2D& c) {
  if (c.slot.state) impl_->Remove(*c.slot.state);
}

void Physics2DWorld::Release(Collider2DState* s) { impl_->Release(s); }

size_t Physics2DWorld::colliderCount() const { return impl_->enabled.size(); }

bool Physics2DWorld::HitsTriggers(QueryTriggerInteraction triggers) const {
  return triggers == QueryTriggerInteraction::Collide ||
         (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
}

// All hits are found and sorted before the cut, so a short buffer gets the nearest: with 5 hits
// and room for 3, it receives the first 3 and the answer is 3, not 5. An empty span answers 0.
int Physics2DWorld::OverlapCircleNonAlloc(const Vector2& point, float radius, std::span<Collider2D*> results,
                                          LayerMask mask, QueryTriggerInteraction triggers) {
  impl_->Overlap(point, radius, mask, HitsTriggers(triggers));
  const size_t n = std::min(results.size(), impl_->hits.size());
  for (size_t i = 0; i < n; ++i) results[i] = impl_->hits[i].state->collider;
  return static_cast<int>(n);
}

std::vector<Collider2D*> Physics2DWorld::OverlapCircleAll(const Vector2& point, float radius, LayerMask mask,
                                                          QueryTriggerInteraction triggers) {
  impl_->Overlap(point, radius, mask, HitsTriggers(triggers));
  std::vector<Collider2D*> out;
  out.reserve(impl_->hits.size());
  for (const Impl::Hit& h : impl_->hits) out.push_back(h.state->collider);
  return out;
}

namespace detail {
void ReleaseCollider2DState(Collider2DState* state) { state->world->Release(state); }
}  // namespace detail

void Collider2D::OnEnable() { World::Current().Service<Physics2DWorld>().Enable(*this); }

// No state means the collider was never enabled or its world has already cleared the slot. The
// lookup may also find no physics world, and then there is nothing to leave.
void Collider2D::OnDisable() {
  if (!slot.state) return;
  if (Physics2DWorld* physics = World::Current().FindService<Physics2DWorld>()) physics->Disable(*this);
}

// Stops at the first bad axis, x before y: size (1, -2) reports the field "size.y". Zero is
// accepted, and Place widens it to its minimum.
bool BoxCollider2D::OnFieldsWritten(std::string& field, std::string& message) {
  for (int i = 0; i < 2; ++i)
    if (size[i] < 0) {
      field = i == 0 ? "size.x" : "size.y";
      message = "the " + field + " must not be negative, not " + std::to_string(size[i]);
      return false;
    }
  return true;
}

bool CircleCollider2D::OnFieldsWritten(std::string& field, std::string& message) {
  if (radius >= 0) return true;
  field = "radius";
  message = "the radius must not be negative, not " + std::to_string(radius);
  return false;
}

namespace Physics2D {
namespace {
Physics2DWorld& P() { return World::Current().Service<Physics2DWorld>(); }
}  // namespace

// Passes the single pointer as a buffer of one; without a hit nothing is written and it stays
// null.
Collider2D* OverlapCircle(const Vector2& point, float radius, LayerMask mask,
                          QueryTriggerInteraction triggers) {
  Collider2D* nearest = nullptr;
  P().OverlapCircleNonAlloc(point, radius, std::span<Collider2D*>(&nearest, 1), mask, triggers);
  return nearest;
}
std::vector<Collider2D*> OverlapCircleAll(const Vector2& point, float radius, LayerMask mask,
                                          QueryTriggerInteraction triggers) {
  return P().OverlapCircleAll(point, radius, mask, triggers);
}
int OverlapCircleNonAlloc(const Vector2& point, float radius, std::span<Collider2D*> results, LayerMask mask,
                          QueryTriggerInteraction triggers) {
  return P().OverlapCircleNonAlloc(point, radius, results, mask, triggers);
}
bool QueriesHitTriggers() { return P().queriesHitTriggers; }
void SetQueriesHitTriggers(bool hit) { P().queriesHitTriggers = hit; }
}  // namespace Physics2D

}  // namespace engine

REFLECT_TYPE(engine::Collider2D, engine::Component) {
  using engine::Collider2D;
  type.Field("isTrigger", &Collider2D::isTrigger);
  type.Field("offset", &Collider2D::offset);
}

REFLECT_TYPE(engine::BoxCollider2D, engine::Collider2D) { type.Field("size", &engine::BoxCollider2D::size); }

// CircleCollider2D::OnFieldsWritten reports the same name, "radius", so a rename has to change
// both.
REFLECT_TYPE(engine::CircleCollider2D, engine::Collider2D) {
  type.Field("radius", &engine::CircleCollider2D::radius);
}
