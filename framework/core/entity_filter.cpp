/*
 * Decides whether an entity, or one of its ancestors, is among the filter's interests, with
 * overloads that start from an identification, exclude one scene object or require a whole list to
 * pass.
 */
#include "framework/core/entity_filter.h"

#include "engine/reflect/type_builder.h"

namespace Quillon {

bool EntityFilter::CheckFilter(const Entity* key) const {
  if (!key) return false;
  // Null interests are skipped; a filter without interests rejects every entity.
  for (const engine::Ref<Entity>& interest : interests)
    if (const Entity* wanted = interest.get(); wanted && key->IsEntity(wanted)) return true;
  return false;
}

bool EntityFilter::CheckFilter(const Identification* interest) const {
  return interest && CheckFilter(interest->GetKey());
}

bool EntityFilter::CheckFilter(const Identification* interest, const engine::SceneObject* self) const {
  if (interest && &interest->gameObject() == self) return false;
  return CheckFilter(interest);
}

bool EntityFilter::CheckFilter(std::span<const Identification* const> interestList,
                               const engine::SceneObject* self) const {
  for (const Identification* interest : interestList)
    if (!CheckFilter(interest, self)) return false;
  // An empty list passes, while a single null or excluded entry fails the whole list.
  return true;
}

}  // namespace Quillon

using Quillon::EntityFilter;
REFLECT_TYPE(EntityFilter, Quillon::Key) { type.Field("interests", &EntityFilter::interests); }
