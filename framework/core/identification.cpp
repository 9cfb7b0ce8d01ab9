/*
 * Ties the entity's list of scene objects to this component's enabled state: enabling registers,
 * disabling deregisters, and changing the entity while active does both. An empty entity reference
 * makes each step a no-op.
 */
#include "framework/core/identification.h"

#include "engine/reflect/type_builder.h"

namespace Quillon {

void Identification::OnEnable() {
  cachedTransform_ = &transform();
  Entity* represented = entity.get();
  if (!represented) return;
  // "Crate" with an entity shown as "Box" becomes "Crate Box", then "Crate Box Box" at the next
  // enabling.
  if (useEntityName) gameObject().SetName(gameObject().GetName() + " " + represented->Name());
  Register();
}

void Identification::OnDisable() { Deregister(); }

void Identification::SetKey(Entity* newEntity) {
  const bool registered = isActiveAndEnabled();
  // Deregister reads the entity field, so it has to run before the assignment.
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

using Quillon::Identification;
REFLECT_TYPE(Identification, engine::Component) {
  type.Field("entity", &Identification::entity);
  type.Field("useEntityName", &Identification::useEntityName);
  type.Operation<&Identification::SetKey>("SetKey");
  type.Operation<&Identification::Register>("Register");
  type.Operation<&Identification::Deregister>("Deregister");
}
