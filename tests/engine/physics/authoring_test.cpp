// Physics components and settings authored in JSON, and the checks that
// fail a document with a bad value.
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_settings.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

TEST(PhysicsAuthoring, TemplateWithCollidersAndBodyLoadsAndSimulates) {
  PhysicsScene s;
  AssetRegistry assets;
  ContentLibrary library(s.h.world(), assets);
  const auto errors =
      library.Load({{"pin.json", R"({"kind": "template", "root": {"name": "Pin", "components": [
      {"type": "CapsuleCollider", "fields": {"radius": 0.15, "height": 1, "center": [0, 0.5, 0], "direction": 1}},
      {"type": "Rigidbody", "fields": {"mass": 2, "drag": 0.5, "constraints": 112, "interpolation": 1}}],
    "children": [{"name": "Sensor", "components": [{"type": "SphereCollider", "fields": {"radius": 0.4, "isTrigger": true}}]}]}})"},
                    {"ground.json", R"({"kind": "template", "root": {"name": "Ground",
      "components": [{"type": "BoxCollider", "fields": {"size": [10, 1, 10], "center": [0, -0.5, 0]}}]}})"},
                    {"settings.json", R"({"kind": "asset", "type": "PhysicsSettings", "name": "Physics",
      "fields": {"gravity": [0, -20, 0], "solverIterations": 12,
                 "ignoreCollisions": [{"layer1": "Water", "layer2": "Default"}]}})"}});
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  auto* settings = dynamic_cast<PhysicsSettings*>(assets.Find("Physics"));
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->ignoreCollisions.size(), 1u);
  EXPECT_EQ(Physics::Gravity(), Vector3(0, -20, 0)) << "the settings apply when loaded";
  EXPECT_EQ(Physics::DefaultSolverIterations(), 12);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Layers::Water, Layers::Default));

  s.h->objects().Instantiate(*library.FindTemplate("Ground"));
  SceneObject& pin =
      s.h->objects().Instantiate(*library.FindTemplate("Pin"), {0, 1, 0}, Quaternion(1, 0, 0, 0));
  auto& body = *pin.GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(body.mass(), 2);
  EXPECT_EQ(body.constraints(), kFreezeRotation);
  EXPECT_EQ(body.interpolation(), RigidbodyInterpolation::Interpolate);
  EXPECT_EQ(pin.GetComponent<CapsuleCollider>()->attachedRigidbody(), &body);
  s.Seconds(2);
  EXPECT_NEAR(pin.transform().position().y, 0, 0.02f) << "stands on the ground, upright";
  EXPECT_NEAR(pin.transform().up().y, 1, 1e-4f);
}

TEST(PhysicsAuthoring, BadValuesFailTheirDocument) {
  struct Case {
    const char* what;
    std::string document;
    std::string message;
  } cases[] = {
      {"negative radius",
       R"({"kind": "template", "root": {"name": "T", "components": [{"type": "SphereCollider", "fields": {"radius": -1}}]}})",
       "root.components[0].fields.radius: the radius must not be negative, not -1.000000"},
      {"negative capsule height",
       R"({"kind": "template", "root": {"name": "T", "components": [{"type": "CapsuleCollider", "fields": {"height": -2}}]}})",
       "root.components[0].fields.height: the height must not be negative, not -2.000000"},
      {"capsule direction",
       R"({"kind": "template", "root": {"name": "T", "components": [{"type": "CapsuleCollider", "fields": {"direction": 3}}]}})",
       "root.components[0].fields.direction: the direction is 0 (x), 1 (y) or 2 (z), not 3"},
      {"negative box size",
       R"({"kind": "template", "root": {"name": "T", "components": [{"type": "BoxCollider", "fields": {"size": [1, -1, 1]}}]}})",
       "root.components[0].fields.size.y: the size.y must not be negative, not -1.000000"},
      {"negative 2D radius",
       R"({"kind": "template", "root": {"name": "T", "components": [{"type": "CircleCollider2D", "fields": {"radius": -0.5}}]}})",
       "root.components[0].fields.radius: the radius must not be negative, not -0.500000"},
      {"unknown object layer",
       R"({"kind": "template", "root": {"name": "T", "layer": "Pins", "components": [{"type": "BoxCollider"}]}})",
       "root.layer: unknown layer 'Pins'"},
      {"unknown layer in the matrix",
       R"({"kind": "asset", "type": "PhysicsSettings", "name": "P", "fields": {"ignoreCollisions": [{"layer1": "Default", "layer2": "Pins"}]}})",
       "fields.ignoreCollisions[0].layer2: unknown layer 'Pins'"},
      {"no solver iterations",
       R"({"kind": "asset", "type": "PhysicsSettings", "name": "P", "fields": {"solverIterations": 0}})",
       "fields.solverIterations: the solver needs at least 1 iteration, not 0"},
  };
  for (const Case& c : cases) {
    HeadlessWorld h;
    AssetRegistry assets;
    ContentLibrary library(h.world(), assets);
    const auto errors = library.Load({{"case.json", c.document}});
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_EQ(errors[0].ToString(), "case.json: " + c.message) << c.what;
    EXPECT_TRUE(library.TemplateNames().empty()) << c.what;
    EXPECT_EQ(assets.size(), 0u) << c.what;
  }
}

}  // namespace
}  // namespace engine::testing
