// Rigid bodies: falling and resting, forces, explosions, kinematic motion,
// copies of templates and the determinism of the simulation.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/reflect/messages.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

// The box is 1 thick and centred at y = -0.5, so its top face is at 0 and a resting ball's centre
// sits one radius above it, at 0.5. The check at 0.3 s comes first, since a ball that was merely
// placed at 0.5 would pass the later ones.
TEST(Bodies, SphereFallsAndRestsOnBoxAtItsRadius) {
  PhysicsScene s;
  s.Box("Ground", {0, -0.5f, 0}, {10, 1, 10});  // top face at y = 0
  SceneObject& ball = s.Ball("Ball", {0, 3, 0}, 0.5f);
  s.Seconds(0.3f);
  EXPECT_LT(ball.transform().position().y, 2.7f) << "it falls";
  s.Seconds(3);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(ball.transform().position().x, 0, 1e-4f);
  EXPECT_LT(glm::length(ball.GetComponent<Rigidbody>()->velocity()), 0.05f);
}

TEST(Bodies, BodyUnderAScaledParentRestsOnItsScaledShape) {
  // Sizes follow the transform: a unit box scaled by 4 is 4 wide.
  PhysicsScene s;
  SceneObject& ground = s.Box("Ground", {0, -2, 0}, {1, 1, 1});
  // Scaled after the collider was made, whose own size stays 1. The top face is at -2 + 4 / 2 = 0
  // only if the physics shape follows the transform's scale.
  ground.transform().SetLocalScale({10, 4, 10});  // top face at y = 0
  SceneObject& ball = s.Ball("Ball", {0, 2, 0}, 0.25f);
  ball.transform().SetLocalScale({2, 2, 2});  // radius 0.5
  s.Seconds(3);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
}

TEST(Bodies, MovingAStaticColliderMovesWhatRestsOnIt) {
  PhysicsScene s;
  SceneObject& ground = s.Box("Ground", {0, -0.5f, 0}, {2, 1, 2});
  SceneObject& ball = s.Ball("Ball", {0, 1, 0}, 0.5f);
  s.Seconds(1);
  // The floor drops by 5 through its transform alone, as it has no body. Its top face is then at
  // -5, so the ball comes to rest at -5 + 0.5 = -4.5.
  ground.transform().SetPosition({0, -5.5f, 0});  // the floor goes away: the ball falls again
  s.Seconds(1.5f);
  EXPECT_NEAR(ball.transform().position().y, -4.5f, 0.05f);
}

TEST(Bodies, MovingABodysTransformPlacesTheBodyThere) {
  PhysicsScene s;
  SceneObject& parent = s.h.CreateObject("Parent");
  SceneObject& ball = s.Ball("Ball", {0, 0, 0}, 0.5f);
  ball.SetParent(&parent);
  auto& body = *ball.GetComponent<Rigidbody>();
  body.SetUseGravity(false);
  s.h.Step();
  body.SetVelocity({1, 0, 0});
  // Overrides the x the body had, but not its velocity: the next step starts from x = 0 and adds 1
  // m/s * 0.02 s = 0.02.
  ball.transform().SetPosition({0, 10, 0});  // its own transform
  s.h.Step();
  EXPECT_NEAR(ball.transform().position().x, 0.02f, 1e-5f);
  EXPECT_NEAR(ball.transform().position().y, 10, 1e-5f);
  EXPECT_NEAR(body.velocity().x, 1, 1e-5f) << "a move keeps the velocity";
  // The ball's local x is 0.02 here, so the body is carried to 5.02 and the step adds another
  // 0.02, giving 5.04. Writing that back under the moved parent must leave a local x of 0.04, not
  // 5.04.
  parent.transform().SetPosition({5, 0, 0});  // or an ancestor's
  s.h.Step();
  EXPECT_NEAR(body.position().x, 5.04f, 1e-4f);
  EXPECT_NEAR(ball.transform().localPosition().x, 0.04f, 1e-4f);
}

TEST(Bodies, GravityOffAndConstraints) {
  PhysicsScene s;
  SceneObject& floating = s.Ball("Floating", {0, 5, 0}, 0.5f);
  floating.GetComponent<Rigidbody>()->SetUseGravity(false);
  SceneObject& rail = s.Ball("Rail", {3, 5, 0}, 0.5f);
  // Gravity stays on for this ball, so the frozen axis alone holds its height. Motion along x
  // remains free: 3 + 1 m/s * 1 s = 4.
  rail.GetComponent<Rigidbody>()->SetConstraints(kFreezePositionY | kFreezeRotation);
  s.h.Step();
  rail.GetComponent<Rigidbody>()->SetVelocity({1, 0, 0});
  s.Seconds(1);
  EXPECT_FLOAT_EQ(floating.transform().position().y, 5);
  EXPECT_FLOAT_EQ(rail.transform().position().y, 5);
  EXPECT_NEAR(rail.transform().position().x, 4, 0.03f);
}

TEST(Bodies, ForceModesScaleByMassAndTime) {
  // mass 2, no gravity, one step of 0.02 s; velocity after each kind of push of 10 along x.
  struct Case {
    ForceMode mode;
    // Only Force and Impulse divide by the mass, and only Force and Acceleration multiply by the
    // step. The expected values are 0.1, 0.2, 5 and 10.
    float velocity;
  } cases[] = {
      {ForceMode::Force, 10.0f / 2 * kStep},
      {ForceMode::Acceleration, 10.0f * kStep},
      {ForceMode::Impulse, 10.0f / 2},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const Case& c : cases) {
    // A new scene for each mode, so that no velocity carries over from the case before.
    PhysicsScene s;
    SceneObject& ball = s.Ball("Ball", {0, 0, 0}, 0.5f);
    auto& body = *ball.GetComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetMass(2);
    s.h.Step();
    body.AddForce({10, 0, 0}, c.mode);
    s.h.Step();
    EXPECT_NEAR(body.velocity().x, c.velocity, 1e-4f) << int(c.mode);
    // No new push is added before this step. A Force that was kept instead of cleared would show
    // here as 0.2 instead of 0.1.
    s.h.Step();
    EXPECT_NEAR(body.velocity().x, c.velocity, 1e-4f) << "a force lasts one step, mode " << int(c.mode);
  }
}

TEST(Bodies, DragSlowsABodyDown) {
  PhysicsScene s;
  auto& body = *s.Ball("Ball", {0, 0, 0}, 0.5f).GetComponent<Rigidbody>();
  body.SetUseGravity(false);
  body.SetDrag(1);
  s.h.Step();
  body.SetVelocity({1, 0, 0});
  s.Seconds(1);
  // Each step multiplies the velocity by 1 - drag * step = 0.98, and 50 steps leave about 0.364.
  // The tolerance is tight enough to tell this from the continuous decay exp(-1), about 0.368.
  EXPECT_NEAR(body.velocity().x, std::pow(1 - kStep, 50.0f), 1e-3f);
}

TEST(Bodies, KinematicBodyMovesToItsTargetAndPushesDynamicOnes) {
  PhysicsScene s;
  s.Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
  SceneObject& pusher = s.Box("Pusher", {-2, 0.5f, 0}, {1, 1, 1});
  auto& kinematic = pusher.AddComponent<Rigidbody>();
  kinematic.SetIsKinematic(true);
  SceneObject& crate = s.Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
  crate.AddComponent<Rigidbody>();
  s.Seconds(0.5f);
  for (int i = 1; i <= 100; ++i) {  // 4 m at 2 m/s
    // Each target is computed from i rather than added to the last position, so rounding does not
    // build up. The first 25 or so moves only close the 1 m gap between the two facing sides.
    kinematic.MovePosition({-2 + 0.04f * i, 0.5f, 0});
    s.h.Step();
  }
  EXPECT_NEAR(pusher.transform().position().x, 2, 1e-5f) << "the transform follows the move";
  // The pusher ends with its front face at x = 2.5, so a crate in front of it has its centre near
  // 3. The bound leaves room for contact tolerance.
  EXPECT_GT(crate.transform().position().x, 2.5f) << "the crate was pushed ahead";
  EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-5f) << "kinematic bodies do not fall";
}

TEST(Bodies, SleepingBodyStaysUntilWokenOrPushed) {
  PhysicsScene s;
  auto& body = *s.Ball("Ball", {0, 2, 0}, 0.5f).GetComponent<Rigidbody>();
  s.h.Step();
  body.Sleep();
  const float y = body.transform().position().y;
  s.Seconds(0.5f);
  EXPECT_TRUE(body.IsSleeping());
  // Gravity is still on, so a body that had woken by itself would be lower by now.
  EXPECT_FLOAT_EQ(body.transform().position().y, y);
  // The push is along z on purpose: the drop checked below can then come only from gravity acting
  // again once the body is awake.
  body.AddForce({0, 0, 1}, ForceMode::VelocityChange);
  s.Seconds(0.1f);
  EXPECT_FALSE(body.IsSleeping());
  EXPECT_LT(body.transform().position().y, y);
}

// Five pins in a row and one further away; a blast in front of the row.
struct PinRow {
  PhysicsScene s;
  std::vector<SceneObject*> pins;
  SceneObject* far = nullptr;

  PinRow() {
    s.Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    // The row runs from x = -1 to 1 at z = 5, one metre behind the blast centre at z = 4. The far
    // pin at z = 15 is 11 m from that centre, well beyond the radius of 5 used by the test.
    for (int i = 0; i < 5; ++i) pins.push_back(&Pin("Pin" + std::to_string(i), {-1 + 0.5f * i, 0, 5}));
    far = &Pin("Far", {0, 0, 15});
    s.Seconds(0.5f);  // settle
  }
  // The object's origin is the pin's foot. The capsule's centre is raised by half its height, so a
  // base at y = 0 stands exactly on the ground.
  SceneObject& Pin(const std::string& name, Vector3 base) {
    SceneObject& o = s.h.CreateObject(name);
    o.transform().SetPosition(base);
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.radius = 0.15f;
    capsule.height = 1;
    capsule.center = {0, 0.5f, 0};
    o.AddComponent<Rigidbody>();
    return o;
  }
  static float Tilt(const SceneObject& pin) {  // degrees between the pin's axis and up
    const Vector3 up = pin.transform().up();
    // The y of the unit up vector is the cosine of the tilt: 1 gives 0 degrees, 0 gives 90.
    // Rounding can push it slightly past 1, where acos returns NaN, hence the clamp.
    return glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f)));
  }
  void Blast(float force, float radius, float upwards) {
    // The far pin gets the same call as the others, so only the radius can spare it.
    for (SceneObject* o : {pins[0], pins[1], pins[2], pins[3], pins[4], far})
      o->GetComponent<Rigidbody>()->AddExplosionForce(force, {0, 0.2f, 4}, radius, upwards,
                                                      ForceMode::Impulse);
  }
};

TEST(Bodies, ExplosionKnocksOverThePinsInItsRadiusOnly) {
  PinRow row;
  // Asserted, not just expected: a pin that toppled while settling would make the check after the
  // blast pass for the wrong reason.
  for (SceneObject* pin : row.pins) ASSERT_LT(PinRow::Tilt(*pin), 1) << "pins stand before the blast";
  row.Blast(4, 5, 1);
  row.s.Seconds(2);
  for (SceneObject* pin : row.pins) EXPECT_GT(PinRow::Tilt(*pin), 60) << pin->GetName() << " lies down";
  EXPECT_LT(PinRow::Tilt(*row.far), 1) << "the pin outside the radius stands";
  EXPECT_NEAR(row.far->transform().position().z, 15, 1e-3f);
}

TEST(Bodies, ExplosionFallsOffLinearlyAndLiftsWithTheModifier) {
  PhysicsScene s;
  auto& near = *s.Ball("Near", {0, 0, 2}, 0.5f).GetComponent<Rigidbody>();
  auto& farther = *s.Ball("Farther", {0, 0, 6}, 0.5f).GetComponent<Rigidbody>();
  for (Rigidbody* b : {&near, &farther}) b->SetUseGravity(false);
  s.h.Step();
  // The nearest points are 1.5 and 5.5 from the centre: 85 % and 45 % of a radius of 10.
  near.AddExplosionForce(10, {0, 0, 0}, 10, 0, ForceMode::VelocityChange);
  // By name, as content calls it: the five arguments in one array.
  const Value blast(
      ValueArray{10.0f, Vector3(0, 0, 0), 10.0f, 0.0f, static_cast<int32_t>(ForceMode::VelocityChange)});
  EXPECT_EQ(SendMessage(farther.gameObject(), "AddExplosionForce", blast), 1);
  // No step is taken between the pushes and these checks, so a velocity change must be readable at
  // once. The push is 10 * (1 - 1.5 / 10) = 8.5 here and 10 * (1 - 5.5 / 10) = 4.5 for the farther
  // ball.
  EXPECT_NEAR(near.velocity().z, 8.5f, 1e-3f);
  EXPECT_NEAR(farther.velocity().z, 4.5f, 1e-3f);
  EXPECT_NEAR(near.velocity().y, 0, 1e-4f);
  // With an upwards modifier the centre is lowered: the push gains an upward part.
  auto& lifted = *s.Ball("Lifted", {0, 0, -2}, 0.5f).GetComponent<Rigidbody>();
  lifted.SetUseGravity(false);
  s.h.Step();
  lifted.AddExplosionForce(10, {0, 0, 0}, 10, 2, ForceMode::VelocityChange);
  EXPECT_GT(lifted.velocity().y, 0);
  EXPECT_LT(lifted.velocity().z, 0);
  // The modifier turns the push but does not weaken it: the falloff still uses the distance of 1.5
  // from the real centre. Measured from a centre lowered by 2, the nearest point would be about
  // 2.33 away and the speed only about 7.7.
  EXPECT_NEAR(glm::length(lifted.velocity()), 8.5f, 0.05f);
}

// A pile of bodies, stepped for two seconds; every placement, as bits.
std::vector<float> RunPile() {
  PhysicsScene s;
  s.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  std::vector<SceneObject*> bodies;
  for (int i = 0; i < 12; ++i) {
    // Balls and crates alternate, 0.8 apart in height with small sideways offsets, so they land on
    // one another and the result depends on many contacts.
    SceneObject& o = i % 2 ? s.Ball("Ball", {0.3f * (i % 3), 1 + i * 0.8f, 0.2f * (i % 4)}, 0.4f)
                           : s.Box("Crate", {0.25f * (i % 5), 1 + i * 0.8f, 0.1f * i}, {0.7f, 0.5f, 0.6f});
    // Ball has already added a body, Box has not.
    if (!o.GetComponent<Rigidbody>()) o.AddComponent<Rigidbody>();
    o.transform().SetEulerAngles({i * 7.0f, i * 13.0f, 0});
    bodies.push_back(&o);
  }
  bodies[3]->GetComponent<Rigidbody>()->AddExplosionForce(6, {0, 0, 0}, 8, 1, ForceMode::Impulse);
  s.Seconds(2);
  std::vector<float> out;
  for (SceneObject* o : bodies) {
    const Vector3 p = o->transform().position();
    const Quaternion q = o->transform().rotation();
    // Seven floats per body, added in creation order, so both runs can be compared as flat arrays
    // of 84 floats.
    out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
  }
  return out;
}

TEST(Bodies, SameSimulationTwiceGivesBitIdenticalTransforms) {
  const std::vector<float> first = RunPile();
  const std::vector<float> second = RunPile();
  ASSERT_EQ(first.size(), second.size());
  // Compares bytes instead of values: there is no tolerance, and even 0 and -0 count as different.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST(Bodies, TemplateCopyHasItsOwnBody) {
  PhysicsScene s;
  s.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& original = s.h->objects().CreateTemplate("Ball");
  original.AddComponent<SphereCollider>().radius = 0.5f;
  auto& originalBody = original.AddComponent<Rigidbody>();
  originalBody.SetMass(3);
  originalBody.SetVelocity({0, 0, 2});  // kept until a copy joins the world
  SceneObject& a = s.h->objects().Instantiate(original, {0, 2, 0}, Quaternion(1, 0, 0, 0));
  // Placed 4 m from the first copy so that the two never touch, and higher up so that it is still
  // falling when the other is pushed.
  SceneObject& b = s.h->objects().Instantiate(original, {4, 6, 0}, Quaternion(1, 0, 0, 0));
  s.h.Step();
  auto& bodyA = *a.GetComponent<Rigidbody>();
  auto& bodyB = *b.GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(bodyB.mass(), 3);
  EXPECT_NEAR(bodyB.velocity().z, 2, 1e-4f);
  bodyA.AddForce({5, 0, 0}, ForceMode::VelocityChange);
  s.h.Step();
  EXPECT_GT(bodyA.velocity().x, 4.9f);
  EXPECT_FLOAT_EQ(bodyB.velocity().x, 0) << "pushing one copy leaves the other";
  EXPECT_NE(a.GetComponent<SphereCollider>()->attachedRigidbody(),
            b.GetComponent<SphereCollider>()->attachedRigidbody());
  s.Seconds(2);
  EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f);
  EXPECT_FALSE(original.GetComponent<SphereCollider>()->inPhysicsWorld()) << "templates stay out";
  // The ground has a collider but no body, and the template is not in the world, so the two copies
  // are all that is counted.
  EXPECT_EQ(s.h->Service<PhysicsWorld>().bodyCount(), 2u);
}

TEST(Bodies, InterpolatedBodyShowsAPlacementBetweenSteps) {
  HeadlessWorld h(kStep / 2);  // two frames per physics step
  SceneObject& o = h.CreateObject("Ball");
  o.AddComponent<SphereCollider>();
  auto& body = o.AddComponent<Rigidbody>();
  body.SetUseGravity(false);
  body.SetInterpolation(RigidbodyInterpolation::Interpolate);
  h.Step(2);
  body.SetVelocity({1, 0, 0});
  // Shown one step behind the simulation, blended: 1 cm per frame once moving.
  const float expected[] = {0, 0, 0.01f, 0.02f, 0.03f, 0.04f};
  // At 1 m/s the body moves 2 cm per physics step. Without blending, the transform would jump by
  // 0.02 every second frame instead of 0.01 each frame.
  for (float x : expected) {
    h.Step();
    EXPECT_NEAR(o.transform().position().x, x, 1e-5f);
  }
}

}  // namespace
}  // namespace engine::testing
