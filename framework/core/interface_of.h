#pragma once
// References to "any object that implements an interface", authored as a
// plain object reference and resolved once, when the holder is created: the
// object itself when it implements the interface, else the first component
// on its scene object (or on the component's object) that does.
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"

namespace Quillon {

template <class I>
I* InterfaceOf(engine::Object* object) {
  if (!object) return nullptr;
  if (auto* direct = dynamic_cast<I*>(object)) return direct;
  engine::SceneObject* owner = dynamic_cast<engine::SceneObject*>(object);
  if (auto* component = dynamic_cast<engine::Component*>(object)) owner = &component->gameObject();
  if (!owner) return nullptr;
  for (size_t i = 0; i < owner->componentCount(); ++i)
    if (auto* found = dynamic_cast<I*>(&owner->GetComponentAt(i))) return found;
  return nullptr;
}

// InterfaceOf, logging "Cannot convert<name> to <interface>" when a given
// object does not implement it.
template <class I>
I* ResolveInterface(engine::Object* object, std::string_view interfaceName) {
  I* found = InterfaceOf<I>(object);
  if (object && !found)
    engine::Log::Error("Cannot convert" + object->GetName() + " to " + std::string(interfaceName));
  return found;
}

}  // namespace Quillon
