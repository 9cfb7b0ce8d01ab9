/*
 * Stores the current run per world and guards raw tile pointers with an engine reference.
 */
#include "game/run/player_run.h"

#include "engine/scene/component.h"
#include "engine/world/world.h"

namespace {

struct CurrentPlayerRun {
  PlayerRun* run = nullptr;
};

}  // namespace

TileRef::TileRef(RowTile* tile) : tile_(tile) {
  // RowTile is no engine object, so the tile's component is watched in its place.
  if (tile) object_ = &tile->TileComponent();
}

RowTile* TileRef::get() const { return object_ ? tile_ : nullptr; }

PlayerRun* PlayerRun::Current() {
  engine::World* world = engine::World::TryCurrent();
  return world ? world->Service<CurrentPlayerRun>().run : nullptr;
}

void PlayerRun::SetCurrent(PlayerRun* run) { engine::World::Current().Service<CurrentPlayerRun>().run = run; }
