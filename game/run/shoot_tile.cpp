#include "game/run/shoot_tile.h"

#include "engine/reflect/messages.h"
#include "engine/reflect/type_builder.h"
#include "game/run/player_movement.h"

void ShootTile::CheckTile(PlayerMovement& player, const engine::Vector3& point) {
  ScrollTile::CheckTile(player, point);
  // The controller beside the character's movement fires the shot.
  engine::SendMessage(player.gameObject(), "TriggerShoot");
}

REFLECT_TYPE(ShootTile, ScrollTile) {}
