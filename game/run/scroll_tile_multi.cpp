/*
 * Adds decoys to a tile and tells a hit on the centre from a touch on a decoy. Awake records where
 * each decoy stands, Initialize shifts them from there by the tile's offset, and CheckCollision
 * leaves the touched decoy's number in crashIndex.
 */
#include "game/run/scroll_tile_multi.h"

#include <cmath>

#include "engine/reflect/type_builder.h"

namespace {
constexpr int kBounceHash = engine::Animator::StringToHash("Bounce");
}  // namespace

void ScrollTileMulti::Awake() {
  ScrollTile::Awake();
  defaultPositions.clear();
  animators.clear();
  for (const engine::Ref<engine::SceneObject>& decoy : crashTiles) {
    engine::SceneObject* object = decoy.get();
    // An empty decoy still gets an entry in both lists, so that one index fits all three.
    defaultPositions.push_back(object ? object->transform().position() : engine::Vector3{0, 0, 0});
    animators.emplace_back(object ? object->GetComponent<engine::Animator>() : nullptr);
  }
}

engine::Vector3 ScrollTileMulti::Wrap(const engine::Vector3& v) const {
  const float m = maxOffset;
  // With m = 5, 6 comes to 1 - 5 = -4; exactly 5 stays as it is.
  if (v.x > m) return {std::fmod(v.x, m) - m, v.y, 0};
  // The mirror of the branch above: -6 with m = 5 comes to 4, inside the reach.
  if (v.x < -m) return {m + std::fmod(v.x, m), v.y, 0};
  return v;
}

void ScrollTileMulti::Initialize(Quillon::TemplateConnection* kind, int32_t index) {
  ScrollTile::Initialize(kind, index);
  if (!kind || !kind->HasData(POSITION_KEY)) return;
  // Starting from the recorded positions, not the current ones, keeps offsets from adding up when
  // the tile is initialised again.
  for (size_t i = 0; i < crashTiles.size() && i < defaultPositions.size(); ++i)
    if (engine::SceneObject* decoy = crashTiles[i].get())
      decoy->transform().SetLocalPosition(Wrap(defaultPositions[i] + offset));
}

bool ScrollTileMulti::CheckCollision(float bodyRadius, const engine::Vector3& position) {
  crashIndex = -1;
  // The centre is tested first, so a body that overlaps both it and a decoy scores a hit and no
  // decoy bounces.
  if (ScrollTile::CheckCollision(bodyRadius, position)) return true;
  for (size_t i = 0; i < crashTiles.size(); ++i) {
    engine::SceneObject* decoy = crashTiles[i].get();
    if (!decoy || !OverlapX(decoy->transform().position().x, radius, position.x, bodyRadius)) continue;
    crashIndex = static_cast<int32_t>(i);
    if (i < animators.size())
      if (engine::Animator* animator = animators[i].get()) animator->SetTrigger(kBounceHash);
    break;
  }
  return false;
}

REFLECT_TYPE(ScrollTileMulti, ScrollTile) {
  type.Field("maxOffset", &ScrollTileMulti::maxOffset);
  type.Field("crashTiles", &ScrollTileMulti::crashTiles);
}
