// Contact callbacks: trigger and collision enter/stay/exit on the
// components of both objects, exits when a collider leaves the world, and
// callbacks that destroy or deactivate what they are told about.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

size_t CountOf(const ContactJournal& journal, const std::string& line) {
  return static_cast<size_t>(std::count(journal.begin(), journal.end(), line));
}

// A trigger volume and a kinematic ball that is carried through it.
struct TriggerPass {
  PhysicsScene s;
  ContactJournal journal;  // goes before the world, whose teardown raises nothing
  SceneObject& zone = s.Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
  SceneObject& ball = s.Ball("Ball", {-3, 0, 0}, 0.5f, true);
  TriggerPass() {
    zone.AddComponent<ContactLog>(&journal);
    ball.AddComponent<ContactLog>(&journal);
  }
  void MoveBallTo(float x) {
    ball.transform().SetPosition({x, 0, 0});
    s.h.Step();
  }
};

TEST(Contacts, TriggerEnterStayExitReachBothObjectsInOrder) {
  // A solid ball, or a trigger ball (as the character is), through the zone.
  for (bool ballIsTrigger : {false, true}) {
    TriggerPass t;
    t.ball.GetComponent<SphereCollider>()->isTrigger = ballIsTrigger;
    t.s.h.Step();
    EXPECT_TRUE(t.journal.empty());
    t.MoveBallTo(-1.2f);  // overlaps the zone's face at x = -1
    t.MoveBallTo(0);
    t.MoveBallTo(3);
    t.s.h.Step();
    const ContactJournal expected = {
        "Zone.TriggerEnter:Ball", "Ball.TriggerEnter:Zone",  // both sides, the pair's first collider first
        "Zone.TriggerStay:Ball",  "Ball.TriggerStay:Zone",   //
        "Zone.TriggerExit:Ball",  "Ball.TriggerExit:Zone",
    };
    EXPECT_EQ(t.journal, expected) << ballIsTrigger;
  }
}

TEST(Contacts, DisablingOrDestroyingAColliderInsideRaisesExit) {
  enum class Leave { DisableCollider, DeactivateObject, DestroyObject, DestroyCollider, DestroyAtFrameEnd };
  for (Leave leave : {Leave::DisableCollider, Leave::DeactivateObject, Leave::DestroyObject,
                      Leave::DestroyCollider, Leave::DestroyAtFrameEnd}) {
    TriggerPass t;
    t.MoveBallTo(0);
    t.journal.clear();
    Collider& ballCollider = *t.ball.GetComponent<SphereCollider>();
    switch (leave) {
      case Leave::DisableCollider:
        ballCollider.SetEnabled(false);
        break;
      case Leave::DeactivateObject:
        t.ball.SetActive(false);
        break;
      case Leave::DestroyObject:
        t.s.h->objects().DestroyImmediate(t.ball);
        break;
      case Leave::DestroyCollider:
        t.s.h->objects().DestroyImmediate(ballCollider);
        break;
      case Leave::DestroyAtFrameEnd:
        t.s.h->objects().Destroy(t.ball);
        break;  // still inside during the frame's step
    }
    t.s.h.Step();
    EXPECT_EQ(CountOf(t.journal, "Zone.TriggerExit:Ball"), 1u) << int(leave);
    EXPECT_EQ(CountOf(t.journal, "Zone.TriggerStay:Ball"), 0u) << int(leave);
    // The ball's own listener hears it too while it stays enabled.
    const bool ballListens = leave == Leave::DisableCollider || leave == Leave::DestroyCollider;
    EXPECT_EQ(CountOf(t.journal, "Ball.TriggerExit:Zone"), ballListens ? 1u : 0u) << int(leave);
    t.journal.clear();
    t.s.h.Step(3);
    EXPECT_TRUE(t.journal.empty()) << "nothing more is heard of it, case " << int(leave);
  }
}

TEST(Contacts, DeactivatedBodyTakesItsCollidersOutWhateverTheirOrder) {
  // The body before its collider: the body goes first and the collider with it.
  ContactJournal journal;
  PhysicsScene s;
  s.Box("Zone", {0, 0, 0}, {2, 2, 2}, true).AddComponent<ContactLog>(&journal);
  SceneObject& ball = s.h.CreateObject("Ball");
  ball.AddComponent<Rigidbody>().SetUseGravity(false);
  ball.AddComponent<SphereCollider>();
  s.h.Step(2);
  ball.SetActive(false);
  EXPECT_EQ(CountOf(journal, "Zone.TriggerExit:Ball"), 1u) << "at once";
  EXPECT_EQ(s.h->Service<PhysicsWorld>().colliderCount(), 1u);
  journal.clear();
  s.h.Step(2);
  EXPECT_TRUE(journal.empty());
  ball.SetActive(true);
  s.h.Step();
  EXPECT_EQ(CountOf(journal, "Zone.TriggerEnter:Ball"), 1u);
  EXPECT_EQ(ball.GetComponent<SphereCollider>()->attachedRigidbody(), ball.GetComponent<Rigidbody>());
}

TEST(Contacts, ReEnabledColliderEntersAgain) {
  TriggerPass t;
  t.MoveBallTo(0);
  t.ball.SetActive(false);
  t.journal.clear();
  t.ball.SetActive(true);
  t.s.h.Step();
  EXPECT_EQ(CountOf(t.journal, "Zone.TriggerEnter:Ball"), 1u);
}

TEST(Contacts, TheWorldsTeardownRaisesNoExits) {
  // Its objects go together: nobody is told that one left another.
  ContactJournal journal;
  {
    TriggerPass t;
    t.zone.GetComponent<ContactLog>()->journal = &journal;
    t.ball.GetComponent<ContactLog>()->journal = &journal;
    t.MoveBallTo(0);
    ASSERT_EQ(CountOf(journal, "Zone.TriggerEnter:Ball"), 1u);
    journal.clear();
  }
  EXPECT_TRUE(journal.empty());
}

TEST(Contacts, ColliderDestroyedInACallbackIsNeverCalledAgain) {
  // The hazard destroys what enters it, or the ball destroys itself in its
  // own callback, now or at the end of the frame.
  struct Case {
    bool byZone, immediate;
  } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  for (const Case& c : cases) {
    TriggerPass t;
    auto destroy = [&](SceneObject& o) {
      if (c.immediate) t.s.h->objects().DestroyImmediate(o);
      else t.s.h->objects().Destroy(o);
    };
    if (c.byZone)
      t.zone.GetComponent<ContactLog>()->onTriggerEnter = [&](ContactLog&, Collider& other) {
        destroy(other.gameObject());
      };
    else
      t.ball.GetComponent<ContactLog>()->onTriggerEnter = [&](ContactLog& self, Collider&) {
        destroy(self.gameObject());  // from its own callback DestroyImmediate waits for the end of the frame
      };
    t.MoveBallTo(0);
    t.s.h.Step(2);
    const std::string label = std::string(c.byZone ? "by zone" : "by itself") + (c.immediate ? ", now" : "");
    EXPECT_EQ(CountOf(t.journal, "Zone.TriggerEnter:Ball"), 1u) << label;
    EXPECT_EQ(CountOf(t.journal, "Ball.TriggerEnter:Zone"), c.byZone ? 0u : 1u) << label;
    EXPECT_EQ(CountOf(t.journal, "Zone.TriggerExit:Ball"), 1u) << label;
    EXPECT_EQ(CountOf(t.journal, "Zone.TriggerStay:Ball") + CountOf(t.journal, "Ball.TriggerStay:Zone"), 0u)
        << label;
    EXPECT_EQ(t.s.h->objects().Find("Ball"), nullptr) << label;
  }
}

TEST(Contacts, AnExitCallbackThatDestroysTheOtherSideLosesNoOtherExit) {
  // Two balls leave two zones in the same step; the first zone destroys what left it.
  ContactJournal journal;
  PhysicsScene s;
  SceneObject& zone = s.Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
  SceneObject& ball = s.Ball("Ball", {0, 0, 0}, 0.5f, true);
  SceneObject& zone2 = s.Box("Zone2", {10, 0, 0}, {2, 2, 2}, true);
  SceneObject& coin = s.Ball("Coin", {10, 0, 0}, 0.5f, true);
  for (SceneObject* o : {&zone, &zone2, &coin}) o->AddComponent<ContactLog>(&journal).logStays = false;
  zone.GetComponent<ContactLog>()->onTriggerExit = [&](ContactLog&, Collider& other) {
    s.h->objects().DestroyImmediate(other.gameObject());
  };
  s.h.Step();
  journal.clear();
  ball.transform().SetPosition({-5, 0, 0});
  coin.transform().SetPosition({15, 0, 0});
  s.h.Step();
  const ContactJournal expected = {"Zone.TriggerExit:Ball", "Zone2.TriggerExit:Coin",
                                   "Coin.TriggerExit:Zone2"};
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(s.h->objects().Find("Ball"), nullptr);
}

TEST(Contacts, ColliderMovedInTheStepAnotherBecomesATriggerIsPlacedInThatStep) {
  // The switch changes its role (and its place in the physics' list) while
  // the zone, enabled last, moves onto the ball: the zone's enter is not late.
  ContactJournal journal;
  PhysicsScene s;
  SceneObject& sw = s.Box("Switch", {0, -10, 0}, {1, 1, 1});
  s.Ball("Ball", {0, 0, 0}, 0.5f, true);
  SceneObject& zone = s.Box("Zone", {-5, 0, 0}, {2, 2, 2}, true);
  zone.AddComponent<ContactLog>(&journal);
  s.h.Step();
  sw.GetComponent<BoxCollider>()->isTrigger = true;
  zone.transform().SetPosition({0, 0, 0});
  s.h.Step();
  EXPECT_EQ(journal, ContactJournal{"Zone.TriggerEnter:Ball"});
}

TEST(Contacts, DeactivatingTheOtherInACallbackStopsItsCallbacks) {
  // Like a hazard that takes the whole character out of play.
  TriggerPass t;
  SceneObject& character = t.s.h.CreateObject("Character");
  t.ball.SetParent(&character);
  t.zone.GetComponent<ContactLog>()->onTriggerEnter = [](ContactLog&, Collider& other) {
    other.transform().root().gameObject().SetActive(false);
  };
  t.MoveBallTo(0);
  t.s.h.Step(2);
  const ContactJournal expected = {"Zone.TriggerEnter:Ball", "Zone.TriggerExit:Ball"};
  EXPECT_EQ(t.journal, expected);
}

TEST(Contacts, CollisionCallbacksCarryTheOtherSideAndTheContact) {
  ContactJournal journal;
  PhysicsScene s;
  SceneObject& ground = s.Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  SceneObject& ball = s.Ball("Ball", {0, 1, 0}, 0.5f);
  auto& groundLog = ground.AddComponent<ContactLog>(&journal);
  auto& ballLog = ball.AddComponent<ContactLog>(&journal);
  groundLog.logStays = ballLog.logStays = false;
  s.Seconds(1);
  const ContactJournal landed = {"Ground.CollisionEnter:Ball", "Ball.CollisionEnter:Ground"};
  EXPECT_EQ(journal, landed);
  const Collision& hit = ballLog.lastCollision;
  EXPECT_EQ(hit.collider, ground.GetComponent<Collider>());
  EXPECT_EQ(hit.rigidbody, nullptr) << "the ground is static";
  ASSERT_GT(hit.contactCount, 0);
  EXPECT_NEAR(hit.contacts[0].point.y, 0, 0.02f);
  EXPECT_NEAR(hit.contacts[0].normal.y, 1, 1e-3f) << "from the ground towards the ball";
  EXPECT_NEAR(groundLog.lastCollision.contacts[0].normal.y, -1, 1e-3f);
  EXPECT_EQ(groundLog.lastCollision.rigidbody, ball.GetComponent<Rigidbody>());
  EXPECT_GT(hit.impulse.y, 0);
  // Lifted off: both sides hear the exit.
  journal.clear();
  ball.GetComponent<Rigidbody>()->SetVelocity({0, 5, 0});
  s.Seconds(0.2f);
  const ContactJournal left = {"Ground.CollisionExit:Ball", "Ball.CollisionExit:Ground"};
  EXPECT_EQ(journal, left);
}

TEST(Contacts, ColliderTurnedIntoATriggerEndsItsCollisions) {
  // As the character's collider is made a trigger: the ball falls through.
  ContactJournal journal;
  PhysicsScene s;
  s.Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  SceneObject& ball = s.Ball("Ball", {0, 0.5f, 0}, 0.5f);
  ball.AddComponent<ContactLog>(&journal).logStays = false;
  s.Seconds(0.2f);
  ball.GetComponent<SphereCollider>()->isTrigger = true;
  s.Seconds(0.2f);
  const ContactJournal expected = {"Ball.CollisionEnter:Ground", "Ball.CollisionExit:Ground",
                                   "Ball.TriggerEnter:Ground"};
  EXPECT_EQ(journal, expected);
  EXPECT_LT(ball.transform().position().y, 0.4f);
  EXPECT_EQ(ball.GetComponent<SphereCollider>()->attachedRigidbody(), nullptr)
      << "a trigger is no part of the body";
}

TEST(Contacts, StaticCollidersDoNotTouchEachOther) {
  // Scenery only meets scenery when something moves it: no callbacks, as without a body nothing moves.
  ContactJournal journal;
  PhysicsScene s;
  s.Box("Hazard", {0, 0, 0}, {2, 2, 2}, true).AddComponent<ContactLog>(&journal);
  s.Box("Wall", {0.5f, 0, 0}, {1, 1, 1}).AddComponent<ContactLog>(&journal);
  s.h.Step(3);
  EXPECT_TRUE(journal.empty());
}

TEST(Contacts, IgnoredLayersNeitherTouchNorTrigger) {
  ContactJournal journal;
  PhysicsScene s;
  const int player = 8, pins = 9;
  s.Box("Ground", {0, -0.5f, 0}, {10, 1, 10}).SetLayer(pins);
  SceneObject& ball = s.Ball("Ball", {0, 1, 0}, 0.5f);
  ball.SetLayer(player);
  s.Box("Zone", {0, 0, 0}, {3, 3, 3}, true).AddComponent<ContactLog>(&journal);
  ball.AddComponent<ContactLog>(&journal).logStays = false;
  Physics::IgnoreLayerCollision(player, pins);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(pins, player));
  s.Seconds(1);
  EXPECT_LT(ball.transform().position().y, -2) << "falls through the ignored ground";
  EXPECT_EQ(CountOf(journal, "Ball.TriggerEnter:Zone"), 1u) << "other layers still meet";
  EXPECT_EQ(CountOf(journal, "Ball.CollisionEnter:Ground"), 0u);
  // Changing an object's layer changes what it meets from the next step on.
  SceneObject& second = s.Ball("Second", {4, 1, 0}, 0.5f);
  s.Box("Floor", {4, -0.5f, 0}, {2, 1, 2}).SetLayer(pins);
  second.SetLayer(player);
  s.h.Step(5);
  second.SetLayer(Layers::Default);
  s.Seconds(1);
  EXPECT_GT(second.transform().position().y, 0.4f) << "lands once its layer meets the floor's";
}

}  // namespace
}  // namespace engine::testing
