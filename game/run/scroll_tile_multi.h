#pragma once
// A tile with decoys beside it: the decoys follow the kind's sideways offset
// (wrapped within ±maxOffset) and touching one is a miss.
#include <vector>

#include "game/run/scroll_tile.h"

class ScrollTileMulti : public engine::ComponentOf<ScrollTileMulti, ScrollTile> {
 public:
  float maxOffset = 5;
  std::vector<engine::Ref<engine::SceneObject>> crashTiles;
  int32_t crashIndex = -1;  // the decoy the last collision test touched
  std::vector<engine::Vector3> defaultPositions;
  std::vector<engine::Ref<engine::Animator>> animators;

  void Awake() override;
  void Initialize(Quillon::TemplateConnection* kind, int32_t index) override;
  // True only when the centre tile is hit; a touched decoy bounces and
  // answers false.
  bool CheckCollision(float bodyRadius, const engine::Vector3& position) override;

  // Brings x back within ±maxOffset by whole turns of 2 × maxOffset; z is 0 after a wrap.
  engine::Vector3 Wrap(const engine::Vector3& v) const;
};
