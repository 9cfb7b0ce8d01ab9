/*
 * Walks the object tree depth first from the propagator's own object and hands the same blast to
 * each component that is an IForceReceiver, parents before their children.
 */
#include "game/run/explosion_force.h"

#include "engine/reflect/type_builder.h"

namespace Quillon::FauxPhysics {

namespace {

void Forward(engine::SceneObject& object, const engine::Vector3& position, float force, float radius) {
  // ForcePropagator is no IForceReceiver itself, so one further down is passed over and no
  // receiver gets the blast twice.
  for (size_t i = 0; i < object.componentCount(); ++i)
    if (auto* receiver = dynamic_cast<IForceReceiver*>(&object.GetComponentAt(i)))
      receiver->ApplyForce(position, force, radius);
  for (size_t i = 0; i < object.childCount(); ++i) Forward(object.GetChild(i), position, force, radius);
}

}  // namespace

void ForcePropagator::ApplyForce(const engine::Vector3& position, float force, float radius) {
  Forward(gameObject(), position, force, radius);
}

REFLECT_TYPE(ForcePropagator, engine::Component) {}

}  // namespace Quillon::FauxPhysics
