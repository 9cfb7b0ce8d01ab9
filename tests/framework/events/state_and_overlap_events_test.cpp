// Events fed from other sources: animation states (entered, running, left)
// and physical overlaps around an object.
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/reflect/type_builder.h"
#include "engine/testing/headless_world.h"
#include "framework/events/animation_state_events.h"
#include "framework/events/event_agent.h"
#include "framework/events/event_handlers.h"
#include "framework/events/overlap_event.h"
#include "tests/framework/events/event_notes.h"

// Notes which reaction ran, and on which object's agent.
REFLECT_TYPE(EventNotes, engine::Component) { type.Operation<&EventNotes::Note>("Note"); }

namespace Quillon::Events {
namespace {
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Raises events from animation states and from overlap queries and checks which agents react.
// Listen gives an object's agent a handler that writes a fixed text into one shared EventNotes, so
// both the order and the reach of the raises can be read from a single list. Objects start out
// inactive through Asleep, receive their components and handlers, and are then activated. The
// world advances 0.1 per step, which the animation test uses to place the playhead.
struct FedEventsTest : ::testing::Test {
  engine::HeadlessWorld h{0.1f};
  // Members are initialised in declaration order, so h has to stay above this one, whose object is
  // created in that world.
  EventNotes& notes = h.CreateObject("Notes").AddComponent<EventNotes>();

  // An agent on `object` (not woken yet) whose handler of `event` notes `what`.
  void Listen(engine::SceneObject& object, GlobalEvent& event, const std::string& what) {
    ASSERT_FALSE(object.activeSelf());
    // Repeated calls for one object share an agent: Actor ends up with a single agent holding
    // three handlers.
    EventAgent* agent = object.GetComponent<EventAgent>();
    if (!agent) agent = &object.AddComponent<EventAgent>();
    agent->handlers.emplace_back(&event);
    agent->handlers.back().eventHandler.AddFixed(notes, "Note", engine::Value(what));
  }
  engine::SceneObject& Asleep(const std::string& name) {
    // Made inactive before anything is added, which is what Listen asserts; the caller activates
    // the object once its handlers are complete.
    engine::SceneObject& o = h.CreateObject(name);
    o.SetActive(false);
    return o;
  }
};

TEST_F(FedEventsTest, StateEventsRaiseOnEntryEachTriggerOncePerEntryAndOnExit) {
  GlobalEvent enter("Enter", 1), exit("Exit", 2), early("Early", 3), late("Late", 4);
  for (GlobalEvent* e : {&enter, &exit, &early, &late}) e->debug = false;
  engine::SceneObject& actor = Asleep("Actor");
  auto controller = std::make_shared<engine::AnimatorController>();
  std::string error;
  controller->AddState("Idle", 1, true, error);
  controller->AddState("Jump", 1, true, error);
  auto& animator = actor.AddComponent<engine::Animator>();
  animator.SetController(controller);
  auto& behaviour = animator.AddBehaviour<AnimationStateEvents>("Jump");
  behaviour.enterEvent = &enter;
  behaviour.exitEvent = &exit;
  // The two triggers differ in reach: early is raised globally and is heard by the bystander,
  // while late is local and must stay with the actor's own agent.
  behaviour.triggers.push_back({.invokeGlobal = true, .position = 0.25f, .eventTrigger = &early});
  behaviour.triggers.push_back({.invokeGlobal = false, .position = 0.55f, .eventTrigger = &late});
  Listen(actor, enter, "enter");
  Listen(actor, exit, "exit");
  Listen(actor, late, "late");
  // Elsewhere: reached by global raises only.
  engine::SceneObject& bystander = Asleep("Bystander");
  // This note must not appear, because the enter event reaches just the actor's agent. The "early"
  // note comes from the bystander alone, as the actor has no handler for it.
  Listen(bystander, enter, "bystander enter");
  Listen(bystander, early, "early");
  Listen(bystander, late, "bystander late");
  actor.SetActive(true);
  bystander.SetActive(true);
  h.Step();

  // The second round shows that leaving and entering again rearms the triggers; if their marks
  // survived from the first round, early and late would be missing.
  for (int entry = 0; entry < 2; ++entry) {
    notes.notes.clear();
    // No step follows before the check, so the enter event has to be raised within Play itself.
    // The exit event is checked the same way after Play("Idle").
    animator.Play("Jump");
    EXPECT_THAT(notes.notes, ElementsAre("enter"));
    h.Step(2);  // normalised time 0.2: nothing yet
    EXPECT_EQ(notes.notes.size(), 1u);
    // Early at 0.25 is passed on the third step in total (0.3) and late at 0.55 on the sixth
    // (0.6), which fixes their order.
    h.Step(4);  // 0.6: both passed
    EXPECT_THAT(notes.notes, ElementsAre("enter", "early", "late"));
    // From 0.6 to 1.6, so the looping state crosses both positions again, at 1.25 and 1.55.
    h.Step(10);  // looping past them again in the same entry: not raised again
    EXPECT_EQ(notes.notes.size(), 3u);
    animator.Play("Idle");
    EXPECT_THAT(notes.notes, ElementsAre("enter", "early", "late", "exit"));
  }
}

TEST_F(FedEventsTest, OverlapsRaiseLocallyOnTheAgentsWithinTheRadiusAndTheMask) {
  GlobalEvent hit("Hit", 5);
  hit.debug = false;
  constexpr int kIgnored = 8;
  // Builds a collider object of either kind and leaves it inactive, so that Listen can still add a
  // handler.
  auto place = [&](const std::string& name, engine::Vector3 at, bool twoD,
                   bool trigger) -> engine::SceneObject& {
    engine::SceneObject& o = Asleep(name);
    o.transform().SetPosition(at);
    if (twoD) {
      auto& circle = o.AddComponent<engine::CircleCollider2D>();
      circle.isTrigger = trigger;
    } else {
      auto& sphere = o.AddComponent<engine::SphereCollider>();
      sphere.radius = 0.25f;
      sphere.isTrigger = trigger;
    }
    return o;
  };
  // Both passes share one world and nothing is destroyed between them. In the second pass the 3D
  // objects still stand at the same places with live handlers for hit, so the exact match on "2D "
  // names also shows that the 2D query ignores them.
  for (bool twoD : {false, true}) {
    SCOPED_TRACE(twoD ? "circle" : "sphere");
    notes.notes.clear();
    const std::string kind = twoD ? "2D " : "3D ";
    engine::SceneObject& inside = place(kind + "inside", {0.5f, 0, 0}, twoD, false);
    Listen(inside, hit, kind + "inside");
    engine::SceneObject& trigger = place(kind + "trigger", {0, 0.8f, 0}, twoD, true);
    Listen(trigger, hit, kind + "trigger");
    engine::SceneObject& far = place(kind + "far", {4, 0, 0}, twoD, false);
    Listen(far, hit, kind + "far");
    engine::SceneObject& masked = place(kind + "masked", {-0.5f, 0, 0}, twoD, false);
    // It lies as far from the centre as the inside object, so the layer alone keeps it out.
    masked.SetLayer(kIgnored);
    Listen(masked, hit, kind + "masked");
    // A collider in range without an agent: the raise has to pass over it without a note or a
    // failure.
    place(kind + "no agent", {0, -0.5f, 0}, twoD, false).SetActive(true);
    // A raise that is local: another agent of the event elsewhere is not reached.
    engine::SceneObject& elsewhere = Asleep(kind + "elsewhere");
    Listen(elsewhere, hit, kind + "elsewhere");
    for (engine::SceneObject* o : {&inside, &trigger, &far, &masked, &elsewhere}) o->SetActive(true);
    engine::SceneObject& source = h.CreateObject(kind + "source");
    auto& overlap = source.AddComponent<OverlapEvent>();
    overlap.is2D = twoD;
    // All bits set except bit 8, so every layer but kIgnored is queried.
    overlap.layerMask = {~(1u << kIgnored)};
    h.Step();
    overlap.InvokeOverlap(&hit);
    // The order in which the query finds colliders is not part of the rule, so the match is
    // unordered.
    EXPECT_THAT(notes.notes, UnorderedElementsAre(kind + "inside", kind + "trigger"));
    // Now the object at distance 4 is in range too. The masked one stays out at any radius, and
    // the one elsewhere has no collider to be found by.
    overlap.radius = 5;
    notes.notes.clear();
    overlap.InvokeOverlap(&hit);
    EXPECT_THAT(notes.notes, UnorderedElementsAre(kind + "inside", kind + "trigger", kind + "far"));
  }
}

}  // namespace
}  // namespace Quillon::Events
