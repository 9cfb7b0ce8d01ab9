/*
 * Keeps the scroll objects in one vector, fetched from the current world's service at each call,
 * so every world has its own list.
 */
#include "game/run/scroll_object_list.h"

#include <algorithm>

#include "engine/world/world.h"
#include "game/run/scroll_object.h"

namespace {

struct ScrollObjects {
  std::vector<engine::Ref<ScrollObject>> objects;
};

std::vector<engine::Ref<ScrollObject>>& List() {
  return engine::World::Current().Service<ScrollObjects>().objects;
}

}  // namespace

void ScrollObjectList::Register(ScrollObject& object) {
  if (!Contains(object)) List().emplace_back(&object);
}

// Erasing shifts the later entries, so a caller walking Objects must walk a copy. An unlisted
// object is ignored.
void ScrollObjectList::Deregister(ScrollObject& object) {
  auto& list = List();
  auto it = std::find(list.begin(), list.end(), &object);
  if (it != list.end()) list.erase(it);
}

bool ScrollObjectList::Contains(const ScrollObject& object) {
  const auto& list = List();
  return std::find(list.begin(), list.end(), &object) != list.end();
}

const std::vector<engine::Ref<ScrollObject>>& ScrollObjectList::Objects() { return List(); }
