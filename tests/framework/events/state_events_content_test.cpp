// State behaviours authored with their fields in a controller asset: the
// events a state raises, read by the content loader, run through real
// animators, each animator with run state of its own.
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller_asset.h"
#include "engine/content/content_library.h"
#include "engine/testing/headless_world.h"
#include "framework/events/animation_state_events.h"
#include "framework/events/event_agent.h"
#include "framework/events/global_event.h"
#include "support/content_errors.h"
#include "tests/framework/events/event_notes.h"

namespace Quillon::Events {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds event and controller documents as JSON text, loads them, and runs the authored state
// behaviours through animators, or compares the load errors they cause. Event and Controller write
// the text, Load hands it to the library, and Actor makes an object whose agent notes what it
// hears in one shared list. Load has to succeed before Actor is called, since Actor finds the
// events and the controller by name in the same registry. The error cases use a registry and
// library of their own and build no actor.
std::string Event(const std::string& name, int id) {
  return R"({"kind": "asset", "type": "GlobalEvent", "name": ")" + name + R"(", "fields": {"id": )" +
         std::to_string(id) + R"(, "debug": false}})";
}

// "Jump" raises Land on entry, Half globally and Quarter locally as it runs,
// and Leave on exit (back to Idle after one length).
std::string Controller(const std::string& jumpBehaviours) {
  // The argument goes between the array's brackets, so it is one entry or several separated by
  // commas. An entry is either a bare type name, as in Idle, or an object with a type and fields.
  // Jump has to stay the second state: the prototype check and the expected error paths address it
  // as states[1].
  return R"({"kind": "asset", "type": "AnimatorControllerAsset", "name": "Jumper", "fields": {
    "defaultState": "Idle",
    "states": [
      {"name": "Idle", "loop": true, "behaviours": ["LoopCounterReset"]},
      {"name": "Jump", "length": 1, "behaviours": [)" +
         jumpBehaviours + R"(],
       "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1}]}]}})";
}

// Half at 0.5 is listed before Quarter at 0.25 on purpose or not, the order heard must follow the
// positions and not the list. Quarter leaves out invokeGlobal and so is raised locally.
const std::string kJumpEvents = R"({"type": "AnimationStateEvents",
  "enterEvent": {"asset": "Land"}, "exitEvent": {"asset": "Leave"},
  "triggers": [{"position": 0.5, "invokeGlobal": true, "eventTrigger": {"asset": "Half"}},
               {"position": 0.25, "eventTrigger": {"asset": "Quarter"}}]})";

struct StateEventsContent : ::testing::Test {
  // The order of these members matters: library is built from the world and assets, notes lives in
  // the world, and heard refers into notes.
  engine::HeadlessWorld h{0.1f};
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  EventNotes& notes = h.CreateObject("Notes").AddComponent<EventNotes>();
  // An alias, so clearing it empties the component's own list.
  std::vector<std::string>& heard = notes.notes;

  // Returns the errors instead of asserting, so that the caller's assertion stops its own test.
  std::vector<engine::ContentError> Load(const std::string& jumpBehaviours) {
    return library.Load({{"land.json", Event("Land", 41)},
                         {"leave.json", Event("Leave", 42)},
                         {"half.json", Event("Half", 43)},
                         {"quarter.json", Event("Quarter", 44)},
                         {"jumper.json", Controller(jumpBehaviours)}});
  }
  // Needs a successful Load first, because the result of Find is dereferenced at once.
  GlobalEvent& Named(const char* name) { return *assets.Find<GlobalEvent>(name); }

  // An object running the loaded controller, whose agent notes each event
  // as "<name> <event>".
  engine::Animator& Actor(const std::string& name) {
    engine::SceneObject& object = h.CreateObject(name);
    // Inactive while the handlers and the controller are put in place, so that the agent wakes
    // with its full list.
    object.SetActive(false);
    auto& agent = object.AddComponent<EventAgent>();
    for (const char* event : {"Land", "Quarter", "Half", "Leave"}) {
      agent.handlers.emplace_back(&Named(event));
      // The actor's name is part of the text, which lets two actors write to one list and still be
      // told apart, as in "A Half" and "B Half".
      agent.handlers.back().eventHandler.AddFixed(notes, "Note", engine::Value(name + " " + event));
    }
    auto& animator = object.AddComponent<engine::Animator>();
    animator.SetControllerAsset(assets.Find<engine::AnimatorControllerAsset>("Jumper"));
    object.SetActive(true);
    return animator;
  }
};

TEST_F(StateEventsContent, AnAuthoredStateRaisesItsEnterTriggerAndExitEventsInOrder) {
  ASSERT_THAT(test_support::ErrorTexts(Load(kJumpEvents)), IsEmpty());
  engine::Animator& a = Actor("A");
  h.Step();
  for (int entry = 0; entry < 2; ++entry) {
    heard.clear();
    a.Play("Jump");
    EXPECT_THAT(heard, ElementsAre("A Land"));
    // Past 0.25 but short of 0.5, so Quarter comes alone.
    h.Step(4);  // 0.4
    EXPECT_THAT(heard, ElementsAre("A Land", "A Quarter"));
    h.Step(2);  // 0.6
    EXPECT_THAT(heard, ElementsAre("A Land", "A Quarter", "A Half"));
    // From 0.6 to 1.1, beyond the exit time of 1. Leave is raised here by the state's own
    // transition, without a call to Play.
    h.Step(5);  // past 1: back to Idle
    EXPECT_TRUE(a.IsInState("Idle"));
    EXPECT_THAT(heard, ElementsAre("A Land", "A Quarter", "A Half", "A Leave"));
  }
}

// Both agents handle the same Half asset, so a global raise would be noted twice, once per actor.
TEST_F(StateEventsContent, AnimatorsOnOneControllerEachFireTheirOwnTriggersOncePerEntry) {
  // Local triggers only, so that each agent hears its own animator alone.
  ASSERT_THAT(test_support::ErrorTexts(Load(R"({"type": "AnimationStateEvents",
      "triggers": [{"position": 0.5, "eventTrigger": {"asset": "Half"}}]})")),
              IsEmpty());
  engine::Animator& a = Actor("A");
  engine::Animator& b = Actor("B");
  h.Step();
  a.Play("Jump");
  h.Step(3);
  b.Play("Jump");  // B runs 0.3 behind A
  // A goes from 0.3 to 0.6 and passes 0.5, while B only reaches 0.3. Three steps later B is at
  // 0.6; if the two shared one Triggered mark, A's raise would have silenced B's.
  h.Step(3);       // A at 0.6
  EXPECT_THAT(heard, ElementsAre("A Half"));
  h.Step(3);  // B at 0.6
  EXPECT_THAT(heard, ElementsAre("A Half", "B Half"));
  // Long enough for both to run past the end of Jump, and neither may raise Half a second time in
  // that entry.
  h.Step(10);
  EXPECT_THAT(heard, ElementsAre("A Half", "B Half"));
  EXPECT_NE(a.GetBehaviour<AnimationStateEvents>(), b.GetBehaviour<AnimationStateEvents>());
  // The controller's prototype is not touched by either run.
  const auto& prototype = assets.Find<engine::AnimatorControllerAsset>("Jumper")->states[1].behaviours[0];
  // Still false after both animators fired, so an animator made later from this controller starts
  // with an unused trigger.
  EXPECT_FALSE(dynamic_cast<const AnimationStateEvents&>(*prototype).triggers[0].Triggered);
}

struct BadCase {
  const char* what;
  // JSON text that Controller pastes in as Jump's behaviours.
  std::string behaviours;
  std::string message;  // the one error of jumper.json
};

TEST_F(StateEventsContent, ABadBehaviourEntryFailsItsControllerNamingTheField) {
  // The common start of the expected paths: entry 0 of Jump, the second state. Each message then
  // goes on as deep as the faulty value, for example to .triggers[0].position.
  const std::string at = "jumper.json: fields.states[1].behaviours[0]";
  const std::vector<BadCase> cases = {
      {"unknown type", R"("Nope")", at + ": field 'behaviours' of AnimatorStateEntry: unknown type 'Nope'"},
      {"not a behaviour", R"({"type": "GlobalEvent"})",
       at +
           ".type: field 'behaviours' of AnimatorStateEntry: GlobalEvent is not a StateBehaviour that can be "
           "created"},
      {"no type", R"({"enterEvent": {"asset": "Land"}})",
       at + ": field 'behaviours' of AnimatorStateEntry takes a type name or an object with a \"type\" and "
            "fields, got an object"},
      {"unknown field", R"({"type": "AnimationStateEvents", "onEnter": {"asset": "Land"}})",
       at + ".onEnter: AnimationStateEvents has no field 'onEnter'"},
      {"wrong kind", R"({"type": "AnimationStateEvents", "triggers": [{"position": "half"}]})",
       at + ".triggers[0].position: field 'position' of Trigger expects a finite 32-bit float, got \"half\""},
      {"unresolved asset", R"({"type": "AnimationStateEvents", "exitEvent": {"asset": "Gone"}})",
       at + ".exitEvent.asset: field 'exitEvent' of AnimationStateEvents: no asset named 'Gone'"},
      {"asset of another type", R"({"type": "AnimationStateEvents", "exitEvent": {"asset": "Jumper"}})",
       at + ".exitEvent: field 'exitEvent' of AnimationStateEvents takes a reference to "
            "Quillon::Events::GlobalEvent, not 'Jumper' (engine::AnimatorControllerAsset)"},
  };
  for (const BadCase& c : cases) {
    // A registry for each case, so that Land or Jumper from an earlier case cannot satisfy a
    // lookup in a later one.
    engine::AssetRegistry fresh;
    engine::ContentLibrary loader{h.world(), fresh};
    auto errors = test_support::ErrorTexts(
        loader.Load({{"land.json", Event("Land", 41)}, {"jumper.json", Controller(c.behaviours)}}));
    // The match covers the full text and the count, so a second error caused by the first would
    // fail the case too.
    EXPECT_THAT(errors, ElementsAre(c.message)) << c.what;
    EXPECT_TRUE(fresh.Contains("Land")) << c.what << ": the other documents still load";
  }
}

}  // namespace
}  // namespace Quillon::Events
