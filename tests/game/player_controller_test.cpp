// The player controller: the miss that loses, the shot, and what the shot hits.
#include "game/run/player_controller.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/run/pin.h"
#include "tests/game/player_fixture.h"

namespace {

// Counts the raises of the event it is registered under.
struct RaiseCounter : Quillon::Events::IQuillonEvent {
  int raised = 0;
  engine::Object* Owner() const override { return nullptr; }
  void InvokeEvent() override { ++raised; }
  void InvokeEvent(const engine::Value&) override { ++raised; }
};

struct ControllerWorld : PlayerWorld {
  PlayerMovement* movement = nullptr;
  PlayerController* controller = nullptr;
  PlayerExplosion* explosion = nullptr;
  Quillon::Events::GlobalEvent preShootEvent{"PreShoot", 901};
  Quillon::Events::GlobalEvent shootEvent{"Shoot", 902};
  RaiseCounter preShootCounter, shootCounter;
  RaiseCounter* preShoot = &preShootCounter;
  RaiseCounter* shoot = &shootCounter;

  // A character at x over tiles at z −2 (current) and 0 (arrived).
  explicit ControllerWorld(float playerX) {
    AddTile(0, -2);
    AddTile(0, 0);
    AddTile(0, 2);
    movement = &AddPlayer({playerX, 0, 0});
    movement->lerpSpeed = 0;
    explosion = &movement->gameObject().AddComponent<PlayerExplosion>();
    controller = &movement->gameObject().AddComponent<PlayerController>();
    preShootEvent.debug = shootEvent.debug = false;
    Quillon::Events::GlobalEvent::RegisterHandler(preShootCounter, preShootEvent);
    Quillon::Events::GlobalEvent::RegisterHandler(shootCounter, shootEvent);
    controller->preShootEvent = &preShootEvent;
    controller->shootEvent = &shootEvent;
  }
  ~ControllerWorld() {
    Quillon::Events::GlobalEvent::DeregisterHandler(preShootCounter, preShootEvent);
    Quillon::Events::GlobalEvent::DeregisterHandler(shootCounter, shootEvent);
  }
};

TEST(PlayerController, MissDuringPlayLosesOncePerLandingTest) {
  ControllerWorld w(1.5f);
  w.run.playing = true;
  w.world.Step();
  EXPECT_EQ(w.movement->CurrentTile(), nullptr);
  EXPECT_EQ(w.run.losses, 1);
  w.world.Step(5);
  EXPECT_EQ(w.run.losses, 1);
  // A landing test reported while no run plays neither splats nor loses.
  w.movement->OnNewTile.Invoke();
  EXPECT_EQ(w.run.losses, 1);
}

TEST(PlayerController, HitDoesNotLose) {
  ControllerWorld w(0.2f);
  w.run.playing = true;
  w.world.Step(3);
  EXPECT_NE(w.movement->CurrentTile(), nullptr);
  EXPECT_EQ(w.run.losses, 0);
}

TEST(PlayerController, ShootingTileFreezesTheCharacterAndFiresHalfASecondLater) {
  ControllerWorld w(0);
  // The arrived tile is a shooting tile: it scores like any other, then makes the character shoot.
  auto* controller = w.controller;
  w.run.tiles[1]->onLanding = [controller](PlayerMovement&) { controller->TriggerShoot(); };
  w.world.SetFrameDelta(0.125f);  // exact sums of frame times
  w.run.playing = true;
  w.world.Step();
  EXPECT_EQ(w.run.tiles[1]->landings, 1);
  EXPECT_FALSE(w.movement->enabled());
  EXPECT_EQ(w.preShoot->raised, 1);
  EXPECT_EQ(w.shoot->raised, 0);
  const int64_t vibrations = w.world->platform().vibrationCount;  // the landing's bounce
  w.world.Step(3);                                                // 0.375 s
  EXPECT_EQ(w.shoot->raised, 0);
  w.world.Step(1);  // 0.5 s
  EXPECT_EQ(w.shoot->raised, 1);
  EXPECT_EQ(w.world->platform().vibrationCount, vibrations + 1);
  EXPECT_TRUE(w.explosion->enabled());
  w.world.Step(10);
  EXPECT_EQ(w.shoot->raised, 1);
  EXPECT_EQ(w.run.losses, 0);
}

TEST(PlayerExplosion, ShotReachesThePinDownTheRowWithinItsDistance) {
  struct Case {
    float pinZ;
    int shots;
  };
  for (const auto& c : {Case{10, 1}, Case{60, 0}}) {
    ControllerWorld w(0);
    auto& pin = w.world.CreateObject("Pin");
    pin.transform().SetPosition({0, 1, c.pinZ});
    pin.AddComponent<engine::BoxCollider>();
    auto& probe = pin.AddComponent<Pin>();
    w.world.Step();
    EXPECT_EQ(w.explosion->Shoot(), c.shots == 1) << c.pinZ;
    w.world.Step(5);  // a shot pin smashes 0.4 s later
    EXPECT_EQ(probe.knockedDown, c.shots == 1) << c.pinZ;
  }
}

}  // namespace
