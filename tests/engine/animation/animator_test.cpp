/*
 * Runs Animators in a headless world and checks their parameters, state changes, timing, curves
 * and behaviours. Most tests build an animator from a JSON controller through the fixture's Make,
 * which can also put a JournalBehaviour on each state. These write to one shared journal, so a
 * test can compare the exact order of events. In a frame the current state first advances and
 * updates, and then its transitions are tested; a state entered that way starts in the same frame
 * but has its first update in the next.
 */
#include "engine/animation/animator.h"

#include <cstdio>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"

namespace engine {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Journal = std::vector<std::string>;

// Writes "<event> <state> <normalised time>" lines.
class JournalBehaviour : public StateBehaviourOf<JournalBehaviour> {
 public:
  // The journal is borrowed, not owned, and Note writes through it unchecked, so it has to be set
  // before the behaviour's state is entered.
  explicit JournalBehaviour(Journal* journal = nullptr) : journal(journal) {}
  Journal* journal;
  std::function<void(Animator&)> onEnter;
  void OnStateEnter(Animator& a, const AnimatorStateInfo& s) override {
    Note("enter", s);
    // Called after the line is written, so the journal shows the entry before anything the
    // callback brings about.
    if (onEnter) onEnter(a);
  }
  void OnStateUpdate(Animator&, const AnimatorStateInfo& s) override { Note("update", s); }
  void OnStateExit(Animator&, const AnimatorStateInfo& s) override { Note("exit", s); }

 private:
  void Note(const char* event, const AnimatorStateInfo& s) {
    char line[96];
    // The name is printed by its length, so it needs no terminating zero. Two decimals hide the
    // rounding error of summed 0.1 s frames and keep the lines comparable as text.
    std::snprintf(line, sizeof line, "%s %.*s %.2f", event, static_cast<int>(s.name.size()), s.name.data(),
                  s.normalizedTime);
    journal->push_back(line);
  }
};

std::shared_ptr<const AnimatorController> Controller(std::string_view json) {
  std::string error;
  auto controller = ReadAnimatorController(json, "test.json", error);
  // ASSERT cannot be used in a function that returns a value, so after a failed read the null
  // controller still goes back to the caller.
  EXPECT_TRUE(controller) << error;
  return controller;
}

// Idle (1 s) -> Run while "Moving"; Run -> Idle when not; any state -> Hit on
// the trigger "Hit"; Hit (0.5 s) -> Idle at its end.
constexpr std::string_view kCharacter = R"({
  "parameters": [
    {"name": "Moving", "type": "bool"},
    {"name": "Speed", "type": "float", "default": 1.5},
    {"name": "Lives", "type": "int", "default": 3},
    {"name": "Hit", "type": "trigger"}
  ],
  "states": [
    {"name": "Idle", "loop": true,
     "transitions": [{"to": "Run", "conditions": [{"parameter": "Moving", "mode": "if"}]}]},
    {"name": "Run", "length": 2, "loop": true,
     "transitions": [{"to": "Idle", "conditions": [{"parameter": "Moving", "mode": "ifNot"}]}]},
    {"name": "Hit", "length": 0.5,
     "transitions": [{"to": "Idle", "exitTime": 1}]}
  ],
  "anyState": [{"to": "Hit", "conditions": [{"parameter": "Hit", "mode": "if"}]}]
})";

class AnimatorTest : public ::testing::Test {
 protected:
  Journal journal;  // outlives the world, whose teardown may notify
  // Every frame lasts 0.1 s, so normalised time grows by 0.1 / length: 0.10 in Idle (1 s), 0.05 in
  // Run (2 s) and 0.20 in Hit (0.5 s). Members are destroyed in reverse order, which is why this
  // one has to stay below the journal.
  HeadlessWorld h{0.1f};

  // May be called several times in a test: the animators then share the world, so one Step moves
  // them all, and their lines mix in the one journal.
  Animator& Make(std::string_view json, bool withJournal = true) {
    SceneObject& o = h.CreateObject("Hero");
    Animator& a = o.AddComponent<Animator>();
    auto controller = Controller(json);
    if (withJournal)
      for (const AnimatorState& s : controller->states()) a.AddBehaviour<JournalBehaviour>(s.name, &journal);
    // Comes after the behaviours are added, because it enters the default state at once and later
    // ones would miss that entry.
    a.SetController(controller);
    return a;
  }
};

TEST_F(AnimatorTest, ParametersByNameAndByIdShareOneValue) {
  Animator& a = Make(kCharacter, false);
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 1.5f);  // authored defaults
  EXPECT_EQ(a.GetInteger("Lives"), 3);
  // Being constexpr proves that the hash can be worked out at compile time.
  static constexpr int kSpeed = Animator::StringToHash("Speed");
  a.SetFloat(kSpeed, 2.25f);
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 2.25f);
  a.SetInteger("Lives", -1);
  EXPECT_EQ(a.GetInteger(Animator::StringToHash("Lives")), -1);
  a.SetBool("Moving", true);
  EXPECT_TRUE(a.GetBool(Animator::StringToHash("Moving")));
  a.SetTrigger("Hit");
  // A trigger is read with GetBool: true while it is set and not yet used.
  EXPECT_TRUE(a.GetBool("Hit"));
  a.ResetTrigger(Animator::StringToHash("Hit"));
  EXPECT_FALSE(a.GetBool("Hit"));
  EXPECT_TRUE(h.logs().Messages(LogLevel::Warning).empty());
}

// Three rounds of three bad calls must leave three warnings, one for each name or id, in the order
// of first use.
TEST_F(AnimatorTest, UnknownOrMistypedParametersAreIgnoredWithOneWarningPerName) {
  Animator& a = Make(kCharacter, false);
  for (int i = 0; i < 3; ++i) {
    a.SetBool("Showing", true);
    a.SetFloat("Moving", 1);
    // Given only the hash, the animator cannot tell the name, so the warning quotes the id.
    a.SetTrigger(Animator::StringToHash("Jump"));
  }
  EXPECT_EQ(a.GetFloat("Showing"), 0);  // same name: already reported
  EXPECT_FALSE(a.GetBool("Moving"));
  EXPECT_THAT(h.logs().Messages(LogLevel::Warning),
              ElementsAre("Animator on 'Hero': parameter 'Showing' does not exist",
                          "Animator on 'Hero': parameter 'Moving' is a bool, not a float",
                          "Animator on 'Hero': parameter with id " +
                              std::to_string(Animator::StringToHash("Jump")) + " does not exist"));

  Animator& bare = h.CreateObject("Bare").AddComponent<Animator>();  // no controller
  bare.SetBool("Showing", true);
  bare.SetBool("Showing", false);
  bare.Play("Show");
  h.Step();
  // What has been reported is remembered for each animator: 'Showing' was already reported for
  // Hero, yet Bare reports it once more, and only once for its two calls.
  EXPECT_EQ(h.logs().Count("Animator on 'Bare': parameter 'Showing' does not exist"), 1u);
  EXPECT_TRUE(h.logs().Contains("Animator on 'Bare': state 'Show' does not exist"));
}

TEST_F(AnimatorTest, EntersDefaultStateAndNotifiesBehavioursWithNormalisedTime) {
  Make(kCharacter);
  // No frame has run yet; the entry comes from SetController inside Make.
  EXPECT_THAT(journal, ElementsAre("enter Idle 0.00"));
  h.Step(3);
  EXPECT_THAT(journal,
              ElementsAre("enter Idle 0.00", "update Idle 0.10", "update Idle 0.20", "update Idle 0.30"));
}

TEST_F(AnimatorTest, TransitionsFollowConditionsAndExitTimes) {
  Animator& a = Make(kCharacter);
  h.Step();
  a.SetBool("Moving", true);
  h.Step();  // Idle updates, then the transition fires in the same frame
  EXPECT_TRUE(a.IsInState("Run"));
  h.Step();
  // Run was entered at 0 at the end of the previous frame and did not advance in it, so a single
  // frame counts: 0.1 / 2 = 0.05.
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo().normalizedTime, 0.05f);  // 0.1 s of a 2 s state
  a.SetBool("Moving", false);
  h.Step();
  EXPECT_TRUE(a.IsInState("Idle"));
  EXPECT_THAT(journal, ElementsAre("enter Idle 0.00", "update Idle 0.10", "update Idle 0.20",
                                   "exit Idle 0.20", "enter Run 0.00", "update Run 0.05", "update Run 0.10",
                                   "exit Run 0.10", "enter Idle 0.00"));

  // The any-state trigger fires once and is consumed; Hit leaves at its end.
  journal.clear();
  a.SetTrigger("Hit");
  h.Step();
  EXPECT_TRUE(a.IsInState("Hit"));
  EXPECT_FALSE(a.GetBool("Hit"));
  // Four frames of 0.2 bring Hit to 0.80, short of its exit time 1. The fifth reaches 1.00 and
  // leaves in that same frame.
  h.Step(4);
  EXPECT_TRUE(a.IsInState("Hit"));
  h.Step();
  EXPECT_TRUE(a.IsInState("Idle"));
  EXPECT_THAT(journal, ElementsAre("update Idle 0.10", "exit Idle 0.10", "enter Hit 0.00", "update Hit 0.20",
                                   "update Hit 0.40", "update Hit 0.60", "update Hit 0.80", "update Hit 1.00",
                                   "exit Hit 1.00", "enter Idle 0.00"));
}

TEST_F(AnimatorTest, TriggerWaitsUntilATransitionUsesIt) {
  Animator& a = Make(R"({
    "parameters": [{"name": "Go", "type": "trigger"}],
    "states": [
      {"name": "Intro", "length": 0.3, "transitions": [{"to": "Wait", "exitTime": 1}]},
      {"name": "Wait", "transitions": [{"to": "Done", "conditions": [{"parameter": "Go", "mode": "if"}]}]},
      {"name": "Done"}
    ]})",
                     false);
  a.SetTrigger("Go");  // set while no transition tests it
  // Two frames take the 0.3 s Intro to about 0.67. Its only transition has no condition on "Go",
  // so the trigger stays set.
  h.Step(2);
  EXPECT_TRUE(a.IsInState("Intro"));
  EXPECT_TRUE(a.GetBool("Go"));
  // An animator takes one transition a frame here: "Go" is already set, yet Wait's own transition
  // is not tested until the next frame.
  h.Step();  // Intro ends -> Wait
  EXPECT_TRUE(a.IsInState("Wait"));
  h.Step();  // Wait sees the trigger
  EXPECT_TRUE(a.IsInState("Done"));
  EXPECT_FALSE(a.GetBool("Go"));
}

TEST_F(AnimatorTest, NumericConditions) {
  struct Case {
    const char* mode;
    const char* type;
    const char* value;
    float set;
    bool fires;
  };
  // Rows with the value equal to the threshold (0.5 and 2) show that "greater" and "less" are
  // strict.
  const Case cases[] = {
      {"greater", "float", "0.5", 0.5f, false}, {"greater", "float", "0.5", 0.51f, true},
      {"less", "float", "-1", -1.5f, true},     {"less", "int", "2", 2, false},
      {"greater", "int", "2", 3, true},         {"equals", "int", "7", 7, true},
      {"equals", "int", "7", 6, false},         {"notEqual", "int", "7", 6, true},
  };
  for (const Case& c : cases) {
    // The mode, type and value are pasted into the document as they stand, so the value is a
    // string holding a JSON number.
    const std::string json = std::string(R"({"parameters": [{"name": "P", "type": ")") + c.type +
                             R"("}], "states": [{"name": "A", "transitions": [{"to": "B",
        "conditions": [{"parameter": "P", "mode": ")" +
                             c.mode + R"(", "value": )" + c.value + R"(}]}]}, {"name": "B"}]})";
    // Animators of earlier rows stay in the world and step along, but each row checks only its
    // own.
    Animator& a = Make(json, false);
    if (std::string_view(c.type) == "int") a.SetInteger("P", static_cast<int>(c.set));
    else a.SetFloat("P", c.set);
    // One frame is enough, as the transition has no exit time to wait for.
    h.Step();
    EXPECT_EQ(a.IsInState("B"), c.fires) << c.mode << " " << c.value << " with " << c.set;
  }
}

TEST_F(AnimatorTest, ExitTimeRecursInLoopingStatesAndHoldsInOthers) {
  // Looping: "Gate" is tested only as the loop passes 0.5, 1.5, ...
  Animator& loop = Make(R"({
    "parameters": [{"name": "Gate", "type": "bool"}],
    "states": [
      {"name": "A", "loop": true, "transitions": [{"to": "B", "exitTime": 0.5,
        "conditions": [{"parameter": "Gate", "mode": "if"}]}]},
      {"name": "B"}]})",
                        false);
  h.Step(7);
  loop.SetBool("Gate", true);  // at 0.7: the point 0.5 has passed
  // Fourteen frames in all reach 1.4. The gate has been open since 0.7, but no 0.5 point was
  // passed in that time, so the loop stays in A.
  h.Step(7);                   // 1.4
  EXPECT_TRUE(loop.IsInState("A"));
  h.Step();  // 1.5: the point recurs
  EXPECT_TRUE(loop.IsInState("B"));

  // Not looping: from the exit time on, the transition waits for its condition.
  Animator& once = Make(R"({
    "parameters": [{"name": "Gate", "type": "bool"}],
    "states": [
      {"name": "A", "transitions": [{"to": "B", "exitTime": 0.5,
        "conditions": [{"parameter": "Gate", "mode": "if"}]}]},
      {"name": "B"}]})",
                        false);
  // Twenty frames take this 1 s state to 2.0, far beyond the exit time, with the gate still
  // closed.
  h.Step(20);
  EXPECT_TRUE(once.IsInState("A"));
  EXPECT_FLOAT_EQ(once.GetCurrentStateInfo().normalizedTime, 2.0f);  // keeps counting
  once.SetBool("Gate", true);
  // A single frame does it: unlike in the loop above, there is no further point to wait for once
  // 0.5 is behind.
  h.Step();
  EXPECT_TRUE(once.IsInState("B"));
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesCurrentStateAloneUnlessAllowed) {
  // A printf format: the %s takes "false" or "true", so both halves of the test differ in that
  // flag alone.
  const char* json = R"({
    "parameters": [{"name": "Pulse", "type": "bool"}],
    "states": [{"name": "A", "loop": true}],
    "anyState": [{"to": "A", "canTransitionToSelf": %s,
                  "conditions": [{"parameter": "Pulse", "mode": "if"}]}]})";
  char text[512];
  std::snprintf(text, sizeof text, json, "false");
  Animator& stays = Make(text);
  stays.SetBool("Pulse", true);
  // The condition holds in both frames, but the target is the state already running, so neither an
  // exit nor an entry is noted.
  h.Step(2);
  EXPECT_THAT(journal, ElementsAre("enter A 0.00", "update A 0.10", "update A 0.20"));

  journal.clear();
  std::snprintf(text, sizeof text, json, "true");
  Animator& restarts = Make(text);
  restarts.SetBool("Pulse", true);
  stays.SetBool("Pulse", false);
  h.Step();
  // Both animators write here. "update A 0.30" is the third frame of the first one; the other
  // lines are the second one's, which advances to 0.10 and then leaves A and enters it again.
  EXPECT_THAT(journal,
              ElementsAre("enter A 0.00", "update A 0.30", "update A 0.10", "exit A 0.10", "enter A 0.00"));
}

TEST_F(AnimatorTest, PlayStartsAStateFromTheStartOrAtATime) {
  Animator& a = Make(kCharacter);
  h.Step(3);
  a.Play("Idle");  // the same state: exit and enter again from 0
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo().normalizedTime, 0);
  // The second argument is a normalised start time, so 0.25 is half a second into the 2 s Run.
  // Play acts at once, which is why the state can be checked before the next Step.
  a.Play(Animator::StringToHash("Run"), 0.25f);
  EXPECT_TRUE(a.IsInState("Run"));
  h.Step();
  EXPECT_THAT(journal, ElementsAre("enter Idle 0.00", "update Idle 0.10", "update Idle 0.20",
                                   "update Idle 0.30", "exit Idle 0.30", "enter Idle 0.00", "exit Idle 0.00",
                                   "enter Run 0.25", "update Run 0.30",
                                   // "Moving" is false: Run's own transition leaves it
                                   "exit Run 0.30", "enter Idle 0.00"));
}

TEST_F(AnimatorTest, PlayFromABehaviourTakesEffectAfterItsCallback) {
  Animator& a = Make(kCharacter);
  // Entering Hit bounces straight on to Run.
  JournalBehaviour& redirect = a.AddBehaviour<JournalBehaviour>("Hit", &journal);
  // A Play made inside a callback is held back until the entry has been announced, then carried
  // out.
  redirect.onEnter = [](Animator& animator) { animator.Play("Run"); };
  journal.clear();
  // No frame is stepped in this test: this one call goes through Hit and on to Run before it
  // returns.
  a.Play("Hit");
  EXPECT_TRUE(a.IsInState("Run"));
  // Both Hit behaviours heard the entry before the switch, and the exit.
  EXPECT_THAT(journal, ElementsAre("exit Idle 0.00", "enter Hit 0.00", "enter Hit 0.00", "exit Hit 0.00",
                                   "exit Hit 0.00", "enter Run 0.00"));
}

TEST_F(AnimatorTest, DisablingRebindsUnlessStateIsKept) {
  Animator& a = Make(kCharacter);
  a.SetBool("Moving", true);
  // The first frame updates Idle and moves to Run; the other two run there.
  h.Step(3);
  ASSERT_TRUE(a.IsInState("Run"));
  // Without keepStateOnDisable, disabling drops the current state and puts the parameters back to
  // their defaults, so "Moving" is false again.
  a.SetEnabled(false);
  h.Step(3);
  EXPECT_FALSE(a.IsInState("Run"));  // rebound: no state, defaults back
  EXPECT_FALSE(a.GetBool("Moving"));
  a.SetEnabled(true);
  EXPECT_TRUE(a.IsInState("Idle"));

  a.keepStateOnDisable = true;
  // Has to be set anew, since the disabling above reset it.
  a.SetBool("Moving", true);
  h.Step(2);
  const float before = a.GetCurrentStateInfo().normalizedTime;
  // This time the whole object is switched off rather than the component, and the kept state must
  // survive that too.
  a.gameObject().SetActive(false);
  h.Step(3);
  a.gameObject().SetActive(true);
  EXPECT_TRUE(a.IsInState("Run"));
  // Nothing was stepped since the object came back, so equal times show that the three inactive
  // frames did not count.
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo().normalizedTime, before);
}

TEST_F(AnimatorTest, UnscaledUpdateModeRunsWhileGameTimeIsStopped) {
  Animator& scaled = Make(kCharacter, false);
  Animator& unscaled = Make(kCharacter, false);
  unscaled.updateMode = AnimatorUpdateMode::UnscaledTime;
  Time::SetTimeScale(0);
  h.Step(4);
  EXPECT_FLOAT_EQ(scaled.GetCurrentStateInfo().normalizedTime, 0);
  EXPECT_FLOAT_EQ(unscaled.GetCurrentStateInfo().normalizedTime, 0.4f);
  Time::SetTimeScale(0.5f);
  // The animator's speed multiplies the scaled time: two frames of 0.1 s at scale 0.5 and speed 2
  // give 0.2, as the two factors cancel out.
  scaled.speed = 2;
  h.Step(2);
  EXPECT_FLOAT_EQ(scaled.GetCurrentStateInfo().normalizedTime, 0.2f);
}

TEST_F(AnimatorTest, PropertyCurvesDriveBoundFields) {
  // Tangents of 1 between (0, 0) and (2, 2) make a straight line, so the property equals the
  // state's time in seconds. That also shows that key times are seconds: at 0.5 s normalised time
  // is only 0.25.
  Animator& a = Make(R"({"states": [{"name": "Sweep", "length": 2, "loop": true,
      "curves": [{"property": "cutoff", "keys": [[0, 0, 1, 1], [2, 2, 1, 1]]}]}]})",
                     false);
  // Starts outside the curve's range of 0 to 2, so a setter that is never called would be noticed.
  float cutoff = -1;
  a.BindProperty("cutoff", [&](float v) { cutoff = v; });
  h.Step(5);
  EXPECT_NEAR(cutoff, 0.5f, 1e-5);
  h.Step(20);  // 2.5 s: looped once
  EXPECT_NEAR(cutoff, 0.5f, 1e-5);
  a.UnbindProperty("cutoff");
  h.Step();
  // Still bound, the property would now stand near 0.6; unbinding leaves the last value in place.
  EXPECT_NEAR(cutoff, 0.5f, 1e-5);
}

TEST_F(AnimatorTest, CopiesOfATemplateGetTheirOwnBehaviours) {
  SceneObject& tmpl = h->objects().CreateTemplate("Pin");
  Animator& original = tmpl.AddComponent<Animator>();
  original.AddBehaviour<JournalBehaviour>("Idle", &journal);
  original.SetController(Controller(kCharacter));
  EXPECT_THAT(journal, IsEmpty());  // a template never runs

  SceneObject& copy = h->objects().Instantiate(tmpl);
  Animator* animator = copy.GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  // The copy has an instance of its own, though it carries the same journal pointer, as the lines
  // below prove.
  EXPECT_NE(animator->GetBehaviour<JournalBehaviour>(), original.GetBehaviour<JournalBehaviour>());
  h.Step();
  // One entry and one update in the shared journal: only the copy ran, and the template still adds
  // nothing.
  EXPECT_THAT(journal, ElementsAre("enter Idle 0.00", "update Idle 0.10"));
}

}  // namespace
}  // namespace engine
