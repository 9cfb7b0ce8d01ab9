#pragma once
// A flat record of one object's hierarchy, kept by objects that are shown and
// hidden over and over (pooled copies, see Lifecycle::KeepActivationPlan):
// the objects, parents first, then their components in the order activation
// calls them. Activating or deactivating such an object walks this one short
// array instead of recursing through the tree. The record is made again at
// the next use whenever the hierarchy's structure changed since (a child or
// component added, removed, moved or reordered: the object's structure
// version, see SceneObject).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class SceneObject;

struct ActivationPlan {
  // The object's structure version when the plan was recorded.
  uint32_t structure = 0;
  bool recorded = false;
  // Nested walks of this plan under way (a callback of the walk may show or
  // hide the object again); a plan is never recorded while it is walked.
  uint32_t walks = 0;
  uint32_t objectCount = 0;
  // The object's own ref, to tell after a callback whether it still lives.
  detail::RefKey root;
  std::vector<Object*> entries;

  std::span<Object* const> objects() const { return {entries.data(), objectCount}; }
  std::span<Object* const> components() const {
    return {entries.data() + objectCount, entries.size() - objectCount};
  }
};

}  // namespace engine
