#pragma once
// Settings for an element and everything below it: opacity, whether its
// widgets answer the pointer (interactable) and whether the pointer can hit
// its elements at all (blocksRaycasts; when off, the pointer passes through
// to whatever lies below). Groups combine down the hierarchy (opacities
// multiply, the flags must all be on) up to a group that ignores the groups
// above it. A disabled group component has no effect.
#include "engine/scene/component.h"

namespace engine {

class CanvasGroup : public ComponentOf<CanvasGroup> {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
  // Out of line, so that programs using the type link its registration.
  ~CanvasGroup() override;
};

struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// The state below `group`, given the state above it (group may be none).
GroupState CombineGroup(const GroupState& above, const CanvasGroup* group);
// The combined state of the groups on the object and its ancestors.
GroupState GroupStateOf(const SceneObject& object);

}  // namespace engine
