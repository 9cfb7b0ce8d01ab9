/*
 * Lets a row tile place itself and react to a landing. Initialize takes the sideways offset from
 * the kind's data, and Position adds it to the tile's own place for both the collision test and
 * the scoring. CheckTile bounces the tile, then tries the score bands until one accepts the point,
 * spawns its effect and speeds up the scroll.
 */
#include "game/run/scroll_tile.h"

#include "engine/reflect/type_builder.h"
#include "framework/pooling/pool_manager.h"
#include "game/run/scroll_map_generator.h"

namespace {
constexpr int kBounceHash = engine::Animator::StringToHash("Bounce");
constexpr int kDefaultStateHash = engine::Animator::StringToHash("Default");
}  // namespace

bool TileScore::CheckScore(const engine::Vector3& ourPosition, const engine::Vector3& checkPosition) const {
  // The comparison is strict and negated, so a gap equal to the distance, or a NaN, counts as a
  // miss.
  if (!(distance > std::abs(checkPosition.x - ourPosition.x))) return false;
  CreateEffect(ourPosition);
  if (ScrollMapGenerator* generator = ScrollMapGenerator::Instance())
    generator->IncreaseScrollSpeed(increaseScrollSpeed);
  return true;
}

void TileScore::CreateEffect(const engine::Vector3& position) const {
  Quillon::Pooling::Poolable* effect = scoreTemplate.get();
  if (!effect) return;
  Quillon::Pooling::PoolManager::Spawn(*effect, position, effect->transform().rotation());
}

void ScrollTile::Awake() {
  ScrollObject::Awake();
  // Derived once from the width: size 2 gives radius 1, and a later change of size does not reach
  // it.
  radius = size * 0.5f;
}

engine::Vector3 ScrollTile::Position() { return transform().position() + offset; }

void ScrollTile::CheckTile(PlayerMovement& /*player*/, const engine::Vector3& point) {
  Bounce(false);
  const engine::Vector3 landing = Position();
  // The first match ends the search, so narrow bands must come before wide ones: with distances
  // 0.2 and 1, a landing 0.5 off fails the first and takes the second.
  for (const TileScore& band : scores)
    if (band.CheckScore(landing, point)) break;
}

void ScrollTile::Bounce(bool createEffect) {
  if (engine::Animator* animator = tileAnimator.get()) animator->SetTrigger(kBounceHash);
  if (createEffect && !scores.empty()) scores.front().CreateEffect(transform().position());
}

void ScrollTile::Initialize(Quillon::TemplateConnection* kind, int32_t index) {
  SetIdentity(kind, index);
  if (kind && kind->HasData(POSITION_KEY)) {
    const float p = kind->GetData<float>(POSITION_KEY, 0.0f);
    offset = {p, 0, 0};
    if (engine::SceneObject* body = pillar.get()) body->transform().SetLocalPosition({p, 0, 0});
  }
  if (engine::Animator* animator = tileAnimator.get()) animator->Play(kDefaultStateHash, 0);
}

bool ScrollTile::CheckCollision(float bodyRadius, const engine::Vector3& position) {
  // Edges that just meet are no hit: a tile of radius 1 at 0 and a body of radius 0.5 at 1.5
  // compare 1 < 1.
  return OverlapX(Position().x, radius, position.x, bodyRadius);
}

REFLECT_RECORD(TileScore) {
  type.Field("scoreTemplate", &TileScore::scoreTemplate);
  type.Field("distance", &TileScore::distance);
  type.Field("increaseScrollSpeed", &TileScore::increaseScrollSpeed);
}

REFLECT_TYPE(ScrollTile, ScrollObject) {
  type.Field("data", &ScrollTile::data);
  type.Field("size", &ScrollTile::size);
  type.Field("pillar", &ScrollTile::pillar);
  type.Field("tileAnimator", &ScrollTile::tileAnimator);
  type.Field("scores", &ScrollTile::scores);
  type.Field("offset", &ScrollTile::offset);
  type.Operation<&ScrollTile::Bounce>("Bounce");
}
