/*
 * Casts the character's shot along the row and passes a hit on to the pin it struck.
 */
#include "game/run/player_explosion.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "game/run/pin.h"

void PlayerExplosion::Start() { rbody_ = GetComponent<engine::Rigidbody>(); }

bool PlayerExplosion::Shoot() {
  SetEnabled(true);
  const engine::Vector3 origin = transform().position() + engine::Vector3(0, 1, 0);
  engine::RaycastHit hit;
  if (!engine::Physics::SphereCast(origin, radius, engine::Vector3(0, 0, 1), hit, shootDistance, layerMask))
    return false;
  // A collider without a Pin still stops the shot and counts as a hit, so the answer is true
  // although nothing reacts.
  if (engine::Collider* collider = hit.collider.get())
    if (Pin* pin = collider->GetComponent<Pin>()) pin->OnShoot();
  return true;
}

REFLECT_TYPE(PlayerExplosion, engine::Component) {
  type.Field("shootDistance", &PlayerExplosion::shootDistance);
  type.Field("radius", &PlayerExplosion::radius);
  type.Field("layerMask", &PlayerExplosion::layerMask);
  // The lambda drops the bool, so the operation returns nothing.
  type.Operation("Shoot", [](PlayerExplosion& e) { e.Shoot(); });
}
