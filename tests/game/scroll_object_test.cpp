/*
 * Checks that scroll objects enter the list while enabled and leave it when disabled or destroyed,
 * and that particles are carried along by the run's scroll amount. Each test makes its PlayerWorld
 * first, because the list is reached through static calls but belongs to a world.
 */
#include "game/run/scroll_object.h"

#include <gtest/gtest.h>

#include "game/run/scroll_object_list.h"
#include "game/run/scroll_object_particles.h"
#include "tests/game/player_fixture.h"

namespace {

TEST(ScrollObject, RegisteredExactlyWhileEnabled) {
  PlayerWorld w;
  auto& a = w.world.CreateObject("A").AddComponent<ScrollObject>();
  auto& b = w.world.CreateObject("B").AddComponent<ScrollObject>();
  b.reuseable = true;
  ASSERT_EQ(ScrollObjectList::Objects().size(), 2u);
  EXPECT_EQ(ScrollObjectList::Objects()[0].get(), &a);

  b.gameObject().SetActive(false);  // a reusable object that is disabled leaves the list
  EXPECT_FALSE(ScrollObjectList::Contains(b));
  EXPECT_EQ(ScrollObjectList::Objects().size(), 1u);
  b.gameObject().SetActive(true);  // and joins it again, at the end
  EXPECT_EQ(ScrollObjectList::Objects().back().get(), &b);

  a.Kill();  // not pooled: destroyed at the end of the frame
  w.world.Step();
  EXPECT_EQ(ScrollObjectList::Objects().size(), 1u);
  EXPECT_EQ(ScrollObjectList::Objects()[0].get(), &b);
}

TEST(ScrollObject, EachWorldHasItsOwnList) {
  {
    // The inner scope ends the first world before the second is made, so an entry that outlived
    // its world would show up in the second list.
    PlayerWorld w;
    w.world.CreateObject("A").AddComponent<ScrollObject>();
    EXPECT_EQ(ScrollObjectList::Objects().size(), 1u);
  }
  PlayerWorld w;
  EXPECT_TRUE(ScrollObjectList::Objects().empty());
}

TEST(ScrollParticles, ParticlesMoveWithTheRowStep) {
  PlayerWorld w;
  auto& object = w.world.CreateObject("Dust");
  auto& system = object.AddComponent<engine::ParticleSystem>();
  system.SetMaxParticles(8);
  system.playOnAwake = false;
  engine::Particle still[3];
  for (int i = 0; i < 3; ++i) {
    still[i].position = {static_cast<float>(i), 0, 5};
    // A lifetime of 100 outlasts the few frames stepped here, so the count stays at three.
    still[i].startLifetime = still[i].remainingLifetime = 100;
  }
  system.SetParticles(still);
  object.AddComponent<ScrollParticles>();

  engine::Particle read[8];
  w.world.Step();  // no run: the step is zero
  ASSERT_EQ(system.GetParticles(read), 3);
  EXPECT_FLOAT_EQ(read[2].position.z, 5);
  w.run.scrollAmount = {0, 0, -0.5f};
  // Two steps of -0.5 take z from 5 to 4; x differs per particle and must stay as it was.
  w.world.Step(2);
  ASSERT_EQ(system.GetParticles(read), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(read[i].position.z, 4);
    EXPECT_FLOAT_EQ(read[i].position.x, static_cast<float>(i));
  }
}

}  // namespace
