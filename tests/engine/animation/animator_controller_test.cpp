/*
 * Checks the ways an animator controller comes about: read from JSON text, loaded from a file, or
 * put together by calls. A full document is read, compared field by field and then run on an
 * Animator in a headless world, while a table of bad documents fixes the exact error for each.
 * Readers answer null on failure and the building calls answer -1 or false; in each case the
 * reason is left in the caller's error string.
 */
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/reflect/type_builder.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {

// Counts its state's entries, so a test can tell both that an instance was made and that it was
// notified.
class CountingBehaviour : public StateBehaviourOf<CountingBehaviour> {
 public:
  int entered = 0;
  void OnStateEnter(Animator&, const AnimatorStateInfo&) override { ++entered; }
};
// Makes the type known by name, which is how the "behaviours" list of a document refers to it. An
// unregistered name is refused, as the 'Nope' case below shows.
REFLECT_TYPE(CountingBehaviour, StateBehaviour) {}

TEST(AnimatorControllerRead, ReadsTheDocumentedFormat) {
  std::string error;
  auto c = ReadAnimatorController(R"({
    "name": "Panel",
    "parameters": [{"name": "Showing", "type": "bool", "default": true},
                   {"name": "Count", "type": "int", "default": -2},
                   {"name": "Show", "type": "trigger"}],
    "defaultState": "Shown",
    "states": [
      {"name": "Hidden", "length": 0.5},
      {"name": "Shown", "length": 0.25, "speed": 2, "loop": true, "behaviours": ["CountingBehaviour"],
       "curves": [{"property": "alpha", "keys": [[0, 0], [0.25, 1, 4, 4]], "postWrap": "loop"}],
       "transitions": [{"to": "Hidden", "exitTime": 0.75, "offset": 0.5,
                        "conditions": [{"parameter": "Showing", "mode": "ifNot"},
                                       {"parameter": "Count", "mode": "greater", "value": 1}]}]}
    ],
    "anyState": [{"to": "Shown", "canTransitionToSelf": true,
                  "conditions": [{"parameter": "Show", "mode": "if"}]}]
  })",
                                  "panel.json", error);
  // The lines below dereference the controller, so a failed read has to end the test here, with
  // the reader's reason printed.
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->name, "Panel");
  // The document gives the default state by name and the reader turns it into an index: "Shown" is
  // second in the list, hence 1. A reader that ignored the member and took the first state would
  // give 0.
  EXPECT_EQ(c->defaultState, 1);
  ASSERT_EQ(c->parameters().size(), 3u);
  EXPECT_TRUE(c->parameters()[0].defaultBool);
  EXPECT_EQ(c->parameters()[1].defaultInt, -2);
  EXPECT_EQ(c->parameters()[2].type, AnimatorParameterType::Trigger);
  const AnimatorState& shown = c->states()[1];
  // A state's id is the hash of its name, the same value callers get from StringToHash.
  EXPECT_EQ(shown.id, Animator::StringToHash("Shown"));
  EXPECT_FLOAT_EQ(shown.length, 0.25f);
  EXPECT_FLOAT_EQ(shown.speed, 2);
  EXPECT_TRUE(shown.loop);
  ASSERT_EQ(shown.curves.size(), 1u);
  // This key is written with four numbers: time, value, in tangent and out tangent. The key before
  // it, [0, 0], uses the short form without tangents.
  EXPECT_EQ(shown.curves[0].curve.keys[1], (Keyframe{0.25f, 1, 4, 4}));
  EXPECT_EQ(shown.curves[0].curve.postWrapMode, WrapMode::Loop);
  ASSERT_EQ(shown.transitions.size(), 1u);
  const AnimatorTransition& t = shown.transitions[0];
  // The target "Hidden" is resolved to index 0, although the transition belongs to the state
  // listed after it.
  EXPECT_EQ(t.to, 0);
  EXPECT_TRUE(t.hasExitTime);
  EXPECT_FLOAT_EQ(t.exitTime, 0.75f);
  EXPECT_FLOAT_EQ(t.offset, 0.5f);
  ASSERT_EQ(t.conditions.size(), 2u);
  EXPECT_EQ(t.conditions[1].mode, AnimatorConditionMode::Greater);
  // The document's "value" becomes the condition's threshold, held as a float even though "Count"
  // is an int parameter.
  EXPECT_FLOAT_EQ(t.conditions[1].threshold, 1);
  ASSERT_EQ(c->anyStateTransitions().size(), 1u);
  EXPECT_TRUE(c->anyStateTransitions()[0].canTransitionToSelf);

  // Named behaviours are made for each animator that runs the controller.
  HeadlessWorld h;
  Animator& a = h.CreateObject("Panel").AddComponent<Animator>();
  a.SetController(c);
  ASSERT_NE(a.GetBehaviour<CountingBehaviour>(), nullptr);
  // SetController enters the default state at once: no frame has been stepped, yet the entry is
  // already counted.
  EXPECT_EQ(a.GetBehaviour<CountingBehaviour>()->entered, 1);
  EXPECT_TRUE(a.IsInState("Shown"));
}

// Every expected text is the whole message: the source name handed to the reader, mostly followed
// by the path of the field with its indexes, then the reason. Rewording a message in the reader
// therefore means changing its row here.
TEST(AnimatorControllerRead, RejectsBadDocumentsNamingTheField) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Some rows also settle which of two faults is reported. "exitTme" leaves its transition with
  // neither a condition nor an exit time, and "state" leaves "states" out, yet the unknown member
  // is the one named, which points at the misspelling. The length 1e39 is finite as a double but
  // above the largest float, about 3.4e38, so it counts as not finite.
  const Case cases[] = {
      {"[1]", "c.json: the document must be a JSON object"},
      {"{\"states\": [", "c.json: not valid JSON"},
      {"{}", "c.json: \"states\" is missing"},
      {R"({"states": []})", "c.json: \"states\" must list at least one state"},
      {R"({"states": [{"length": 1}]})", "c.json: \"states[0].name\" is missing"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "c.json: \"states[1]\" two states are named 'A'"},
      {R"({"states": [{"name": "A", "length": 0}]})",
       "c.json: \"states[0]\" state 'A' needs a length above 0"},
      {R"({"states": [{"name": "A", "speed": -1}]})", "c.json: \"states[0].speed\" must be 0 or more"},
      {R"({"states": [{"name": "A", "loop": 1}]})", "c.json: \"states[0].loop\" must be true or false"},
      {R"({"states": [{"name": "A", "behaviours": ["Nope"]}]})",
       "c.json: \"states[0].behaviours[0]\" names the behaviour 'Nope', which is not registered"},
      {R"({"states": [{"name": "A", "behaviours": [{"type": "CountingBehaviour", "entered": 2}]}]})",
       "c.json: \"states[0].behaviours[0]\" a behaviour with fields is written in an AnimatorControllerAsset "
       "document"},
      {R"({"parameters": [{"name": "P", "type": "double"}], "states": [{"name": "A"}]})",
       "c.json: \"parameters[0].type\" must be \"float\", \"int\", \"bool\" or \"trigger\""},
      {R"({"parameters": [{"name": "T", "type": "trigger", "default": true}], "states": [{"name": "A"}]})",
       "c.json: \"parameters[0].default\" is not allowed for a trigger"},
      {R"({"parameters": [{"name": "I", "type": "int", "default": 1.5}], "states": [{"name": "A"}]})",
       "c.json: \"parameters[0].default\" must be a 32-bit integer"},
      {R"({"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]})",
       "c.json: \"states[0].transitions[0].to\" names no state 'B'"},
      {R"({"states": [{"name": "A", "transitions": [{"to": "A"}]}]})",
       "c.json: \"states[0].transitions[0]\" a transition needs a condition or an exit time"},
      {R"({"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "X", "mode": "if"}]}]}]})",
       "c.json: \"states[0].transitions[0].conditions[0].parameter\" names no parameter 'X'"},
      {R"({"parameters": [{"name": "F", "type": "float"}],
           "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "F", "mode": "if"}]}]}]})",
       "c.json: \"states[0].transitions[0].conditions[0].mode\" does not suit the float parameter 'F'"},
      {R"({"parameters": [{"name": "F", "type": "float"}],
           "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "F", "mode": "less"}]}]}]})",
       "c.json: \"states[0].transitions[0].conditions[0].value\" is missing"},
      {R"({"states": [{"name": "A", "transitions": [{"to": "A", "exitTime": 1, "canTransitionToSelf": true}]}]})",
       "c.json: \"states[0].transitions[0].canTransitionToSelf\" is only for any-state transitions"},
      {R"({"states": [{"name": "A", "curves": [{"property": "p", "keys": [[0, 1], [0, 2]]}]}]})",
       "c.json: \"states[0].curves[0].keys[1]\" repeats the time of another key"},
      {R"({"states": [{"name": "A", "curves": [{"property": "p", "keys": [[0, 1, 2]]}]}]})",
       "c.json: \"states[0].curves[0].keys[0]\" must be [time, value] or [time, value, inTangent, "
       "outTangent]"},
      {R"({"states": [{"name": "A", "length": 1e39}]})",
       "c.json: \"states[0].length\" must be a finite number"},
      {R"({"defaultState": "Z", "states": [{"name": "A"}]})", "c.json: \"defaultState\" names no state 'Z'"},
      {R"({"states": [{"name": "A", "transitions": [{"to": "A", "exitTme": 1}]}]})",
       "c.json: \"states[0].transitions[0].exitTme\" is not a known member"},
      {R"({"state": [{"name": "A"}]})", "c.json: \"state\" is not a known member"},
  };
  for (const Case& c : cases) {
    // A fresh string for each row, so that a message from an earlier row cannot pass for this
    // one's.
    std::string error;
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the printed
    // document tells which row it was.
    EXPECT_EQ(ReadAnimatorController(c.json, "c.json", error), nullptr) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
  }
}

TEST(AnimatorControllerRead, LoadsFromAFileAndReportsAMissingOne) {
  const auto dir = std::filesystem::temp_directory_path() / "animator_controller_test";
  std::filesystem::create_directories(dir);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded. The document is also about the smallest accepted: one state with a
  // name and nothing else.
  std::ofstream(dir / "door.json") << R"({"states": [{"name": "Closed"}]})";
  std::string error;
  auto c = LoadAnimatorController(dir / "door.json", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->states()[0].name, "Closed");
  EXPECT_EQ(LoadAnimatorController(dir / "none.json", error), nullptr);
  // Only the file name is looked for, as the temporary directory differs from machine to machine.
  EXPECT_NE(error.find("none.json"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

TEST(AnimatorControllerBuild, CodeBuiltControllersAreCheckedLikeDocuments) {
  AnimatorController c;
  std::string error;
  // The add calls return the new item's index, which the transitions below use to refer to it. The
  // parameter and a state are both called "Open": names need to be unique only within their own
  // kind.
  const int flag = c.AddParameter("Open", AnimatorParameterType::Bool, error);
  const int closed = c.AddState("Closed", 1, false, error);
  const int open = c.AddState("Open", 0.5f, false, error);
  ASSERT_GE(flag, 0);
  ASSERT_GE(open, 0);
  // The accepted transition that the two refusals below vary in one point each: first a numeric
  // mode on a bool parameter, then a target index of 7 when only two states were added.
  EXPECT_TRUE(c.AddTransition(closed, {open, {{flag, AnimatorConditionMode::If}}}, error));
  EXPECT_FALSE(c.AddTransition(closed, {open, {{flag, AnimatorConditionMode::Greater, 1}}}, error));
  EXPECT_EQ(error, "a condition's mode does not suit the bool parameter 'Open'");
  EXPECT_FALSE(c.AddTransition(closed, {7, {{flag, AnimatorConditionMode::If}}}, error));
  EXPECT_EQ(error, "the transition's target state does not exist");
  EXPECT_EQ(c.AddParameter("", AnimatorParameterType::Int, error), -1);
  EXPECT_EQ(error, "a parameter needs a name");
  // Looking a state up by name gives the index AddState returned, and the refused calls in between
  // have not disturbed it.
  EXPECT_EQ(c.FindState("Open"), open);
}

}  // namespace
}  // namespace engine
