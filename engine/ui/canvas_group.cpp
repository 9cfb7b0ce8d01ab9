#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"

namespace engine {

CanvasGroup::~CanvasGroup() = default;

GroupState CombineGroup(const GroupState& above, const CanvasGroup* group) {
  if (!group || !group->isActiveAndEnabled()) return above;
  const float alpha = std::clamp(group->alpha, 0.0f, 1.0f);
  if (group->ignoreParentGroups) return {alpha, group->interactable, group->blocksRaycasts};
  return {above.alpha * alpha, above.interactable && group->interactable,
          above.blocksRaycasts && group->blocksRaycasts};
}

// Walks upwards from the nearest group; the product and the conjunctions do
// not depend on the order, only on where a group that ignores its parents
// cuts the walk.
GroupState GroupStateOf(const SceneObject& object) {
  GroupState state;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    const CanvasGroup* group = o->GetComponent<CanvasGroup>();
    if (!group || !group->isActiveAndEnabled()) continue;
    state.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    state.interactable = state.interactable && group->interactable;
    state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
    if (group->ignoreParentGroups) break;
  }
  return state;
}

}  // namespace engine

REFLECT_TYPE(engine::CanvasGroup, engine::Component) {
  using engine::CanvasGroup;
  type.Field("alpha", &CanvasGroup::alpha);
  type.Field("interactable", &CanvasGroup::interactable);
  type.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  type.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}
