/*
 * Passes authored physics settings on to a world's physics and checks them when their fields are
 * written. Loading applies them if a world is current. The reflection records at the end expose
 * the fields and the Apply operation by name.
 */
#include "engine/physics/physics_settings.h"

#include "engine/physics/physics_world.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/world/world.h"

namespace engine {

void PhysicsSettings::Awake() {
  if (World::TryCurrent()) Apply();
}

// Stops at the first bad value and names it by path: a wrong second name in the second pair gives
// ignoreCollisions[1].layer2.
bool PhysicsSettings::OnFieldsWritten(std::string& field, std::string& message) {
  if (solverIterations < 1) {
    field = "solverIterations";
    message = "the solver needs at least 1 iteration, not " + std::to_string(solverIterations);
    return false;
  }
  for (size_t i = 0; i < ignoreCollisions.size(); ++i) {
    const LayerPair& pair = ignoreCollisions[i];
    for (const std::string* name : {&pair.layer1, &pair.layer2}) {
      if (Layers::NameToLayer(*name) >= 0) continue;
      field = "ignoreCollisions[" + std::to_string(i) + "]." + (name == &pair.layer1 ? "layer1" : "layer2");
      message = "unknown layer '" + *name + "'";
      return false;
    }
  }
  return true;
}

void PhysicsSettings::Apply() { ApplyTo(World::Current().Service<PhysicsWorld>()); }

// Pairs are only added: one ignored earlier and since taken off the list stays ignored. Unknown
// names are skipped, as Awake applies without the check above.
void PhysicsSettings::ApplyTo(PhysicsWorld& physics) const {
  physics.SetGravity(gravity);
  physics.SetSolverIterations(solverIterations);
  physics.SetQueriesHitTriggers(queriesHitTriggers);
  for (const LayerPair& pair : ignoreCollisions) {
    const int a = Layers::NameToLayer(pair.layer1), b = Layers::NameToLayer(pair.layer2);
    if (a >= 0 && b >= 0) physics.IgnoreLayerCollision(a, b);
  }
}

}  // namespace engine

REFLECT_RECORD(engine::LayerPair) {
  type.Field("layer1", &engine::LayerPair::layer1);
  type.Field("layer2", &engine::LayerPair::layer2);
}

REFLECT_TYPE(engine::PhysicsSettings, engine::Asset) {
  using engine::PhysicsSettings;
  type.Field("gravity", &PhysicsSettings::gravity);
  type.Field("solverIterations", &PhysicsSettings::solverIterations);
  type.Field("queriesHitTriggers", &PhysicsSettings::queriesHitTriggers);
  type.Field("ignoreCollisions", &PhysicsSettings::ignoreCollisions);
  type.Operation<&PhysicsSettings::Apply>("Apply");
}
