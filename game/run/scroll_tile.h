#pragma once
// ScrollTile: one slot of the tile row, a pooled scroll object that the row
// spawns and initialises with its tile kind. A tile answers where its
// landing point is, whether a body at a sideways position touches it, and
// what a landing does: the bounce animation, a score effect chosen by how
// close to the landing point the character came, and a faster scroll.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/scene/scene_object.h"
#include "framework/core/template_connection.h"
#include "framework/pooling/poolable.h"
#include "game/run/player_run.h"
#include "game/run/scroll_object.h"

// One landing-precision band of a tile.
struct TileScore {
  engine::Ref<Quillon::Pooling::Poolable> scoreTemplate;  // effect spawned for this band
  float distance = 1;                                     // the band's half-width
  float increaseScrollSpeed = 0;                          // tiles per second when hit

  // When `checkPosition` lies within the band around `ourPosition` (x only,
  // strictly): spawns the effect there, raises the scroll speed, answers true.
  bool CheckScore(const engine::Vector3& ourPosition, const engine::Vector3& checkPosition) const;
  void CreateEffect(const engine::Vector3& position) const;
};

class ScrollTile : public engine::ComponentOf<ScrollTile, ScrollObject>, public RowTile {
 public:
  // The kind's float data: sideways offset of the tile, world units.
  static constexpr std::string_view POSITION_KEY = "Position";

  engine::Ref<Quillon::TemplateConnection> data;
  float size = 2;
  engine::Ref<engine::SceneObject> pillar;
  engine::Ref<engine::Animator> tileAnimator;
  std::vector<TileScore> scores;
  float radius = 1;
  engine::Vector3 offset{0, 0, 0};

  // Layout position of this tile.
  int32_t Index() const { return index_; }

  void Awake() override;

  // The landing point: the tile's world position + `offset`.
  engine::Vector3 Position() override;
  // The landing: the bounce, then the first band that the point falls in.
  void CheckTile(PlayerMovement& player, const engine::Vector3& point) override;
  // "Bounce" on the tile animator; with `createEffect`, the first band's
  // effect at the tile's position (a tile without bands shows none).
  virtual void Bounce(bool createEffect);
  // Called by the row right after the spawn.
  virtual void Initialize(Quillon::TemplateConnection* kind, int32_t index);
  // Open overlap on x alone: y and z play no part.
  bool CheckCollision(float bodyRadius, const engine::Vector3& position) override;
  engine::Component& TileComponent() override { return *this; }

 protected:
  void SetIdentity(Quillon::TemplateConnection* kind, int32_t index) {
    data = kind;
    index_ = index;
  }
  // Whether the spans [a ± ra] and [b ± rb] overlap on x (strictly).
  static bool OverlapX(float a, float ra, float b, float rb) { return b - rb < a + ra && a - ra < b + rb; }

 private:
  int32_t index_ = 0;
};
