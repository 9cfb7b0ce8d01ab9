#pragma once
// 2D queries on Box2D: the enabled 2D colliders of the current world sit in
// a Box2D dynamic tree (Physics2DWorld, a world service) and answer circle
// overlaps, nearest first (by distance to the collider's position, ties in
// the order the colliders were enabled). Whether they see trigger colliders
// is the caller's choice, or the world's setting (queriesHitTriggers).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/types.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/layers.h"

namespace engine {

class World;
class Collider2D;

namespace detail {
struct Collider2DState;
}

class Physics2DWorld {
 public:
  Physics2DWorld();
  ~Physics2DWorld();
  Physics2DWorld(const Physics2DWorld&) = delete;
  Physics2DWorld& operator=(const Physics2DWorld&) = delete;

  bool queriesHitTriggers = true;

  int OverlapCircleNonAlloc(const Vector2& point, float radius, std::span<Collider2D*> results,
                            LayerMask mask, QueryTriggerInteraction triggers);
  std::vector<Collider2D*> OverlapCircleAll(const Vector2& point, float radius, LayerMask mask,
                                            QueryTriggerInteraction triggers);

  void Enable(Collider2D& collider);
  void Disable(Collider2D& collider);
  void Release(detail::Collider2DState* state);
  size_t colliderCount() const;

  struct Impl;

 private:
  bool HitsTriggers(QueryTriggerInteraction triggers) const;
  std::unique_ptr<Impl> impl_;
};

namespace Physics2D {
constexpr LayerMask kDefaultRaycastLayers = {~(1u << Layers::IgnoreRaycast)};
// The nearest 2D collider overlapping the circle, or null.
Collider2D* OverlapCircle(const Vector2& point, float radius, LayerMask mask = kDefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<Collider2D*> OverlapCircleAll(
    const Vector2& point, float radius, LayerMask mask = kDefaultRaycastLayers,
    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
int OverlapCircleNonAlloc(const Vector2& point, float radius, std::span<Collider2D*> results,
                          LayerMask mask = kDefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool QueriesHitTriggers();
void SetQueriesHitTriggers(bool hit);
}  // namespace Physics2D

}  // namespace engine
