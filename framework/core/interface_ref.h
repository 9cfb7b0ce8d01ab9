#pragma once
// Components that take "any object implementing an interface" resolve the
// reference once: the object itself when it implements the interface, else
// the first component on it (a scene object's) that does. Anything else is
// reported as "Cannot convert" + name + " to " + the interface's name.
#include <string_view>

#include "engine/core/log.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/scene_object.h"

namespace Quillon {

template <class I>
I* ResolveInterface(engine::Object* object, std::string_view interfaceName) {
  if (!object) return nullptr;
  if (I* direct = dynamic_cast<I*>(object)) return direct;
  engine::SceneObject* holder = dynamic_cast<engine::SceneObject*>(object);
  if (!holder)
    if (auto* component = dynamic_cast<engine::Component*>(object)) holder = &component->gameObject();
  if (holder)
    if (I* found = holder->GetComponent<I>()) return found;
  engine::Log::Error("Cannot convert" + engine::DisplayName(*object) + " to " + std::string(interfaceName));
  return nullptr;
}

}  // namespace Quillon
