#pragma once
// The shooting tile: landing on it makes the character shoot down the row at
// the finish tile's pins.
#include "game/run/scroll_tile.h"

class ShootTile : public engine::ComponentOf<ShootTile, ScrollTile> {
 public:
  // The base landing, then the character's controller shoots.
  void CheckTile(PlayerMovement& player, const engine::Vector3& point) override;
};
