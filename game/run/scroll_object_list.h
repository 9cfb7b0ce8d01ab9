#pragma once
// Every active scroll object, in registration order: objects register when
// they are enabled and deregister when they are disabled, and the tile row
// moves the registered ones every frame. The list belongs to the current
// world (a service); the static names are its facade.
#include <vector>

#include "engine/core/object.h"

class ScrollObject;

class ScrollObjectList {
 public:
  // Appends `object` (once: an object already listed stays where it is).
  static void Register(ScrollObject& object);
  // Removes `object` when it is listed.
  static void Deregister(ScrollObject& object);
  static bool Contains(const ScrollObject& object);
  // The list, in registration order. Entries of objects destroyed since read as none.
  static const std::vector<engine::Ref<ScrollObject>>& Objects();
};
