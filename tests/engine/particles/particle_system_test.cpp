#include "engine/particles/particle_system.h"

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"

namespace engine {
namespace {

// Always answers the same number: every draw lands in the middle of its range.
class FixedRandom : public RandomSource {
 public:
  uint32_t NextUint() override { return 0x80000000u; }
};

class ParticleSystemTest : public ::testing::Test {
 protected:
  HeadlessWorld h{0.125f};  // exact in binary: ages add up without rounding

  // 8 per second: one particle per frame; lifetime 0.5 s: four frames.
  ParticleSystem& Make(const char* name = "Sparks") {
    ParticleSystem& ps = h.CreateObject(name).AddComponent<ParticleSystem>();
    ps.playOnAwake = false;
    ps.rateOverTime = 8;
    ps.startLifetime = ParticleRange::Constant(0.5f);
    ps.startSpeed = ParticleRange::Constant(2);
    ps.shape = ParticleShape::Point;
    return ps;
  }
};

TEST_F(ParticleSystemTest, EmitsAtItsRateAndKeepsWithinTheMaximum) {
  ParticleSystem& ps = Make();
  ps.startLifetime = ParticleRange::Constant(100);
  ps.Play();
  h.Step(10);
  EXPECT_EQ(ps.particleCount(), 10);

  ParticleSystem& capped = Make("Capped");
  capped.startLifetime = ParticleRange::Constant(100);
  capped.SetMaxParticles(3);
  capped.Play();
  h.Step(10);
  EXPECT_EQ(capped.particleCount(), 3);
  capped.Emit(5);
  EXPECT_EQ(capped.particleCount(), 3);

  // A fractional rate carries over: 2 per second is one every fourth frame.
  ParticleSystem& slow = Make("Slow");
  slow.rateOverTime = 2;
  slow.Play();
  h.Step(3);
  EXPECT_EQ(slow.particleCount(), 0);
  h.Step();
  EXPECT_EQ(slow.particleCount(), 1);
}

TEST_F(ParticleSystemTest, ParticlesMoveAgeAndDie) {
  ParticleSystem& ps = Make();
  ps.gravityModifier = 1;
  ps.Play();
  h.Step();  // the first particle is born at the emitter
  std::vector<Particle> buffer(ps.maxParticles());
  ASSERT_EQ(ps.GetParticles(buffer), 1);
  EXPECT_EQ(buffer[0].position, Vector3(0));
  EXPECT_EQ(buffer[0].velocity, Vector3(0, 0, 2));
  h.Step();
  ASSERT_EQ(ps.GetParticles(buffer), 2);
  EXPECT_FLOAT_EQ(buffer[0].age(), 0.125f);
  EXPECT_FLOAT_EQ(buffer[0].velocity.y, -9.81f * 0.125f);
  EXPECT_FLOAT_EQ(buffer[0].position.z, 0.25f);
  EXPECT_FLOAT_EQ(buffer[0].position.y, -9.81f * 0.125f * 0.125f);
  h.Step(10);  // steady state: births and deaths balance
  ASSERT_EQ(ps.GetParticles(buffer), 4);
  EXPECT_FLOAT_EQ(buffer[0].remainingLifetime, 0.125f);  // oldest first
  EXPECT_FLOAT_EQ(buffer[3].remainingLifetime, 0.5f);
}

TEST_F(ParticleSystemTest, ParticlesReadIntoABufferAndWrittenBack) {
  ParticleSystem& ps = Make();
  ps.startLifetime = ParticleRange::Constant(100);
  ps.Play();
  h.Step(3);
  std::vector<Particle> buffer(ps.maxParticles());
  const int n = ps.GetParticles(buffer);
  ASSERT_EQ(n, 3);
  for (int i = 0; i < n; ++i) buffer[i].position.x += 5;  // carried along with the row
  ps.SetParticles(std::span(buffer.data(), n));
  std::vector<Particle> again(n);
  ASSERT_EQ(ps.GetParticles(again), 3);
  for (int i = 0; i < n; ++i) EXPECT_EQ(again[i].position, buffer[i].position);

  // A smaller buffer reads the oldest; writing fewer back keeps only those;
  // a particle written back without lifetime dies at the next step.
  Particle two[2];
  ASSERT_EQ(ps.GetParticles(two), 2);
  two[1].remainingLifetime = 0;
  ps.SetParticles(two);
  EXPECT_EQ(ps.particleCount(), 2);
  ps.Stop();
  h.Step();
  EXPECT_EQ(ps.particleCount(), 1);
}

TEST_F(ParticleSystemTest, OneShotSystemStopsEmittingAfterItsDuration) {
  ParticleSystem& ps = Make();
  ps.looping = false;
  ps.duration = 0.5f;
  ps.startDelay = 0.25f;
  ps.Play();
  h.Step(2);  // the delay
  EXPECT_EQ(ps.particleCount(), 0);
  h.Step(4);
  EXPECT_EQ(ps.particleCount(), 4);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());  // until its particles are gone
  h.Step(4);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isStopped());
}

TEST_F(ParticleSystemTest, StopPauseAndClear) {
  ParticleSystem& ps = Make();
  ps.Play();
  h.Step(2);
  ps.Pause();
  h.Step(5);
  EXPECT_EQ(ps.particleCount(), 2);
  EXPECT_TRUE(ps.isPaused());
  ps.Play();  // resumes
  h.Step();
  EXPECT_EQ(ps.particleCount(), 3);
  ps.Stop();  // live particles play out
  h.Step();
  EXPECT_EQ(ps.particleCount(), 3);
  EXPECT_FALSE(ps.isEmitting());
  ps.Play();
  ps.Stop(ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleSystemTest, RandomDrawsArePinnedBySeedOrInjectedSource) {
  auto run = [&](ParticleSystem& ps) {
    ps.shape = ParticleShape::Cone;
    ps.startLifetime = {1, 3};
    ps.startSize = {0.5f, 1.5f};
    ps.useAutoRandomSeed = false;
    ps.randomSeed = 42;
    ps.Play();
    h.Step(5);
    std::vector<Particle> out(5);
    ps.GetParticles(out);
    return out;
  };
  const auto a = run(Make("A"));
  const auto b = run(Make("B"));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].startLifetime, b[i].startLifetime);
  }
  EXPECT_NE(a[0].startLifetime, a[1].startLifetime);

  ParticleSystem& pinned = Make("Pinned");
  pinned.SetRandomSource(std::make_shared<FixedRandom>());
  pinned.startLifetime = {1, 3};
  pinned.startSize = {0.5f, 1.5f};
  pinned.Emit(1);
  Particle p;
  ASSERT_EQ(pinned.GetParticles(std::span(&p, 1)), 1);
  EXPECT_NEAR(p.startLifetime, 2, 1e-6);
  EXPECT_NEAR(p.size, 1, 1e-6);
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStartAtTheEmitterAndStayBehind) {
  ParticleSystem& ps = Make();
  ps.simulationSpace = ParticleSimulationSpace::World;
  ps.startSpeed = ParticleRange::Constant(0);
  ps.transform().SetPosition({10, 0, 0});
  ps.transform().SetEulerAngles({0, 90, 0});
  ps.Emit(1);
  ps.transform().SetPosition({0, 0, 0});
  Particle p;
  ps.GetParticles(std::span(&p, 1));
  EXPECT_EQ(p.position, Vector3(10, 0, 0));

  // Emitted along the object's +Z: world +X here, local +Z in local space.
  ParticleSystem& world = Make("World");
  ParticleSystem& local = Make("Local");
  world.simulationSpace = ParticleSimulationSpace::World;
  for (ParticleSystem* s : {&world, &local}) {
    s->transform().SetEulerAngles({0, 90, 0});
    s->Emit(1);
  }
  world.GetParticles(std::span(&p, 1));
  EXPECT_NEAR(p.velocity.x, 2, 1e-5);
  EXPECT_NEAR(p.velocity.z, 0, 1e-5);
  local.GetParticles(std::span(&p, 1));
  EXPECT_EQ(p.velocity, Vector3(0, 0, 2));
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsWhenEnabledAndRateFollowsItsCurve) {
  SceneObject& o = h.CreateObject("Burst");
  o.SetActive(false);
  ParticleSystem& ps = o.AddComponent<ParticleSystem>();
  ps.rateOverTime = 8;
  ps.rateOverTimeCurve = AnimationCurve({{0, 0}, {0.5f, 0}, {0.5001f, 1}, {1, 1}});
  ps.duration = 1;
  EXPECT_FALSE(ps.isPlaying());
  o.SetActive(true);
  h.Step(4);  // first half of the cycle: rate 0
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0);
  h.Step(4);
  EXPECT_EQ(ps.particleCount(), 3);  // the rate is sampled at each step's start
}

}  // namespace
}  // namespace engine
