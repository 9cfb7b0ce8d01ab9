/*
 * Turns an object reference into the input interface, trying the object first and then the
 * components of its scene object.
 */
#include "game/run/player_steering.h"

#include "engine/core/log.h"
#include "engine/scene/component.h"

SteeringInput* SteeringInput::Resolve(engine::Object* object) {
  if (!object) return nullptr;
  if (auto* input = dynamic_cast<SteeringInput*>(object)) return input;
  engine::SceneObject* owner = nullptr;
  // A component that is no input itself still leads to its siblings, searched in component order.
  if (auto* component = dynamic_cast<engine::Component*>(object)) owner = &component->gameObject();
  else owner = dynamic_cast<engine::SceneObject*>(object);
  if (owner) {
    for (size_t i = 0; i < owner->componentCount(); ++i)
      if (auto* input = dynamic_cast<SteeringInput*>(&owner->GetComponentAt(i))) return input;
  }
  engine::Log::Error("Cannot convert " + object->GetName() + " to IInput");
  return nullptr;
}
