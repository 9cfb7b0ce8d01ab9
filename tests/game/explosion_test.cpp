/*
 * Checks blasts in a headless world: how two merge, how one scales, and how an explosion reaches
 * the colliders around it. MakeBlast builds each blast, the tests step the world by hand, and
 * ForceProbe records what a ForcePropagator hands down to a child object. Explode does not detect
 * at once, so results are read after a further Step.
 */
#include "game/run/explosion.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/headless_world.h"
#include "game/run/explosion_force.h"

namespace {

using Quillon::FauxPhysics::Explosion;
using Quillon::FauxPhysics::ForcePropagator;
using Quillon::FauxPhysics::IForceReceiver;

class ForceProbe : public engine::ComponentOf<ForceProbe>, public IForceReceiver {
 public:
  // A count beside the last values shows a force delivered twice, which force and radius alone
  // would hide.
  int calls = 0;
  float force = 0;
  float radius = 0;
  void ApplyForce(const engine::Vector3&, float f, float r) override {
    ++calls;
    force = f;
    radius = r;
  }
};

Explosion& MakeBlast(engine::HeadlessWorld& w, float force, float radius, float modifier) {
  auto& blast = w.CreateObject("Blast").AddComponent<Explosion>();
  blast.force = force;
  blast.radius = radius;
  blast.upwardsModifier = modifier;
  return blast;
}

TEST(Explosion, MergeAddsTheOtherBlastAndDisablesIt) {
  engine::HeadlessWorld w;
  auto& a = MakeBlast(w, 4, 10, 1);
  auto& b = MakeBlast(w, 6, 5, 1);
  a.MergeExplosions(&b);
  EXPECT_FLOAT_EQ(a.force, 10);
  EXPECT_FLOAT_EQ(a.radius, 15);
  EXPECT_FLOAT_EQ(a.upwardsModifier, 2);
  EXPECT_FALSE(b.enabled());
  EXPECT_TRUE(a.enabled());
  // Null and the blast itself are both ignored: a self-merge that added would raise the force from
  // 10 to 20.
  a.MergeExplosions(nullptr);
  a.MergeExplosions(&a);
  EXPECT_FLOAT_EQ(a.force, 10);

  a.Multiply(0.5f);
  EXPECT_FLOAT_EQ(a.force, 5);
  EXPECT_FLOAT_EQ(a.radius, 7.5f);
  EXPECT_FLOAT_EQ(a.upwardsModifier, 1);
}

TEST(Explosion, PushesBodiesInRangeOneFrameLaterAndForwardsTwiceTheForce) {
  engine::HeadlessWorld w;
  auto& near = w.CreateObject("Near");
  near.transform().SetPosition({2, 0, 0});
  near.AddComponent<engine::SphereCollider>();
  auto& body = near.AddComponent<engine::Rigidbody>();
  // Without gravity, a change in velocity comes from the blast.
  body.SetUseGravity(false);
  near.AddComponent<ForcePropagator>();
  auto& child = w.CreateObject("Crack");
  child.SetParent(&near);
  auto& probe = child.AddComponent<ForceProbe>();

  auto& far = w.CreateObject("Far");
  far.transform().SetPosition({50, 0, 0});
  far.AddComponent<engine::SphereCollider>();
  auto& farBody = far.AddComponent<engine::Rigidbody>();
  farBody.SetUseGravity(false);

  auto& blast = MakeBlast(w, 4, 10, 0);
  blast.sendForceEvents = true;
  int detected = 0;
  blast.onDetect.Subscribe([&] { ++detected; });
  w.Step();
  blast.Explode();
  // Explode has returned, yet nothing is detected until the next Step.
  EXPECT_EQ(detected, 0);
  w.Step();
  EXPECT_EQ(detected, 1);
  // The collider at x 2 lies within the radius of 10, the one at x 50 does not.
  EXPECT_EQ(blast.DetectionCount(), 1);
  EXPECT_EQ(probe.calls, 1);
  // The forwarded force is doubled, 2 × 4 = 8, while the radius is passed on unchanged.
  EXPECT_FLOAT_EQ(probe.force, 8);
  EXPECT_FLOAT_EQ(probe.radius, 10);
  w.Step(2);
  EXPECT_GT(body.velocity().x, 0);  // away from the centre
  EXPECT_FLOAT_EQ(farBody.velocity().x, 0);
}

TEST(Explosion, ExplodeOnStartAndNotWhileDisabled) {
  engine::HeadlessWorld w;
  auto& blast = MakeBlast(w, 4, 10, 1);
  blast.explodeOnStart = true;
  int detected = 0;
  blast.onDetect.Subscribe([&] { ++detected; });
  auto& target = w.CreateObject("Target");
  target.AddComponent<engine::SphereCollider>();
  w.Step(3);
  EXPECT_EQ(detected, 1);
  blast.SetEnabled(false);
  blast.Explode();
  w.Step(3);
  // The count stays at the one detection from the start, so the disabled blast added none.
  EXPECT_EQ(detected, 1);
}

}  // namespace
