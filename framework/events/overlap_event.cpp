/*
 * Queries physics for the colliders around the object's position and hands the given event to the
 * EventAgent on each collider's object. InvokeOverlap picks the query by is2D; the two query
 * methods can also be called directly, and then the flag plays no part.
 */
#include "framework/events/overlap_event.h"

#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_2d.h"
#include "engine/reflect/type_builder.h"
#include "framework/events/event_agent.h"

namespace Quillon::Events {
namespace {

void RaiseOn(engine::SceneObject& object, GlobalEvent* event) {
  // An object without an EventAgent is passed over. This runs once per collider, so an object that
  // the query returns through two colliders is raised on twice.
  if (EventAgent* agent = object.GetComponent<EventAgent>()) agent->InvokeEvent(event);
}

}  // namespace

void OverlapEvent::InvokeOverlap(GlobalEvent* sendEvent) {
  if (is2D) OverlapCircle(sendEvent);
  else OverlapSphere(sendEvent);
}

void OverlapEvent::OverlapSphere(GlobalEvent* sendEvent) {
  for (engine::Collider* collider : engine::Physics::OverlapSphere(transform().position(), radius, layerMask))
    RaiseOn(collider->gameObject(), sendEvent);
}

void OverlapEvent::OverlapCircle(GlobalEvent* sendEvent) {
  const engine::Vector3 p = transform().position();
  // Only x and y go into the 2D query; the object's z has no influence.
  for (engine::Collider2D* collider : engine::Physics2D::OverlapCircleAll({p.x, p.y}, radius, layerMask))
    RaiseOn(collider->gameObject(), sendEvent);
}

}  // namespace Quillon::Events

using Quillon::Events::OverlapEvent;
REFLECT_TYPE(OverlapEvent, engine::Component) {
  type.Field("is2D", &OverlapEvent::is2D);
  type.Field("radius", &OverlapEvent::radius);
  type.Field("layerMask", &OverlapEvent::layerMask);
  type.Operation<&OverlapEvent::InvokeOverlap>("InvokeOverlap");
  type.Operation<&OverlapEvent::OverlapSphere>("OverlapSphere");
  type.Operation<&OverlapEvent::OverlapCircle>("OverlapCircle");
}
