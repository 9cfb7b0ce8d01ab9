/*
 * Sets off a blast as a routine that waits a frame, runs the inherited detection, and pushes the
 * bodies of the colliders found. A second pass over the same detections can notify force
 * propagators. Detection keeps at most `maxDetections` colliders, so a crowded blast leaves the
 * rest untouched.
 */
#include "game/run/explosion.h"

#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "game/run/explosion_force.h"

namespace Quillon::FauxPhysics {

void Explosion::Start() {
  if (explodeOnStart) StartRoutine(Blast());
}

void Explosion::Explode() {
  if (isActiveAndEnabled()) StartRoutine(Blast());
}

// Force, radius and modifier are read after the wait, so a merge or a scaling done between setting
// off the blast and its resumption still counts.
engine::Routine Explosion::Blast() {
  co_await engine::NextFrame{};
  Detect();
  const engine::Vector3 centre = transform().position();
  for (int32_t i = 0; i < DetectionCount(); ++i) {
    engine::Collider* collider = Detections()[static_cast<size_t>(i)].get();
    // An entry may be null, so each pass checks it again.
    if (!collider) continue;
    if (engine::Rigidbody* body = collider->attachedRigidbody())
      body->AddExplosionForce(force, centre, radius, upwardsModifier, engine::ForceMode::Impulse);
  }
  if (!sendForceEvents) co_return;
  for (int32_t i = 0; i < DetectionCount(); ++i) {
    engine::Collider* collider = Detections()[static_cast<size_t>(i)].get();
    if (!collider) continue;
    if (auto* propagator = collider->GetComponent<ForcePropagator>())
      propagator->ApplyForce(centre, force * 2, radius);
  }
}

// Plain sums: two blasts of force 4 and radius 10 make one of force 8 and radius 20. Null is
// ignored, and so is the blast itself, which would otherwise double and then disable itself.
void Explosion::MergeExplosions(Explosion* other) {
  if (!other || other == this) return;
  force += other->force;
  radius += other->radius;
  upwardsModifier += other->upwardsModifier;
  other->SetEnabled(false);
}

void Explosion::Multiply(float value) {
  force *= value;
  upwardsModifier *= value;
  radius *= value;
}

REFLECT_TYPE(Explosion, Detector) {
  type.Field("explodeOnStart", &Explosion::explodeOnStart);
  type.Field("sendForceEvents", &Explosion::sendForceEvents);
  type.Field("force", &Explosion::force);
  type.Field("upwardsModifier", &Explosion::upwardsModifier);
  type.Operation<&Explosion::Explode>("Explode");
  type.Operation<&Explosion::MergeExplosions>("MergeExplosions");
  type.Operation<&Explosion::Multiply>("Multiply");
}

}  // namespace Quillon::FauxPhysics
