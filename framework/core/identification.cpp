#include "framework/core/identification.h"

namespace Quillon {

void Identification::OnEnable() {
  cachedTransform_ = &transform();
  Entity* represented = entity.get();
  if (!represented) return;
  if (useEntityName) gameObject().SetName(gameObject().GetName() + " " + represented->Name());
  Register();
}

void Identification::OnDisable() { Deregister(); }

void Identification::SetKey(Entity* newEntity) {
  const bool registered = isActiveAndEnabled();
  if (registered) Deregister();
  entity = newEntity;
  if (registered) Register();
}

void Identification::Register() {
  if (Entity* represented = entity.get()) Entity::RegisterEntity(*represented, gameObject());
}

void Identification::Deregister() {
  if (Entity* represented = entity.get()) Entity::DeregisterEntity(*represented, gameObject());
}

}  // namespace Quillon
