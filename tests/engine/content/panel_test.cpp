// A panel authored in JSON: a button's click reactions set a trigger on the
// panel's animator, whose controller asset fades the panel's canvas group in
// through state curves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller_asset.h"
#include "engine/animation/canvas_group_curves.h"
#include "engine/content/content_library.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/canvas_group.h"

namespace engine {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kPanel = std::string(TEST_SOURCE_DIR) + "/engine/content/data/panel";

// Gives the text form that the expected messages below are written in: document name, path to the
// field, then the message.
std::vector<std::string> Texts(const std::vector<ContentError>& errors) {
  std::vector<std::string> out;
  for (const ContentError& e : errors) out.push_back(e.ToString());
  return out;
}

TEST(PanelContent, ButtonShowsAndHidesThePanelThroughItsAuthoredAnimator) {
  HeadlessWorld h(0.05f);
  AssetRegistry assets;
  ContentLibrary library{h.world(), assets};
  ASSERT_THAT(Texts(library.LoadFolder(kPanel)), IsEmpty());
  h.LoadSceneNow("PanelScene");
  // Runs one frame before the animator's starting state and its effect on the group are read.
  h.Step();

  SceneObject* panel = h->objects().Find("Panel");
  ASSERT_NE(panel, nullptr);
  Animator& animator = *panel->GetComponent<Animator>();
  CanvasGroup& group = *panel->GetComponent<CanvasGroup>();
  // The animator holds the registry's own asset, not a copy of it.
  EXPECT_EQ(animator.controllerAsset().get(), assets.Find<AnimatorControllerAsset>("PanelController"));
  ASSERT_NE(animator.GetBehaviour<CanvasGroupCurves>(), nullptr);
  EXPECT_TRUE(animator.IsInState("Hidden"));
  EXPECT_EQ(group.alpha, 0);
  // Zero alpha only hides the panel; these two flags are what keep it from taking input meant for
  // things behind it.
  EXPECT_FALSE(group.interactable);
  EXPECT_FALSE(group.blocksRaycasts);

  const Vector2 open{200, 150};
  const Vector2 close{500, 500};  // inside the panel
  // The same point is tapped again once the panel is shown, and then it does close the panel. That
  // second tap proves this one was aimed at a working control and was ignored only because the
  // panel was hidden.
  h.Tap(close);                   // the hidden panel lets the pointer through
  EXPECT_TRUE(animator.IsInState("Hidden"));

  h.Tap(open);
  EXPECT_TRUE(animator.IsInState("Shown"));
  // A trigger still set here could carry the animator straight back to Shown after the closing
  // tap.
  EXPECT_FALSE(animator.GetBool("Show"));  // the transition used the trigger
  EXPECT_TRUE(group.interactable);
  // Input is enabled as soon as the state changes, but alpha needs time: one more step puts it
  // strictly between 0 and 1, and a further 0.3 seconds brings it to 1.
  h.Step();
  EXPECT_GT(group.alpha, 0);
  EXPECT_LT(group.alpha, 1);  // fading in
  h.StepSeconds(0.3);
  EXPECT_FLOAT_EQ(group.alpha, 1);

  h.Tap(close);
  // Closing has no fade to wait for: alpha is 0 right after the tap, without another step.
  EXPECT_TRUE(animator.IsInState("Hidden"));
  EXPECT_EQ(group.alpha, 0);
  EXPECT_FALSE(group.blocksRaycasts);
}

// A controller asset named "C" with the given fields.
std::string Controller(const std::string& fields) {
  // The argument must be a complete JSON object with its own braces, since it is pasted in
  // unescaped; "{}" gives a controller with no fields set.
  return R"({"kind": "asset", "type": "AnimatorControllerAsset", "name": "C", "fields": )" + fields + "}";
}
// A bare member without braces. The cases that use it open the object before it and continue with
// a comma after it.
const std::string kTrigger = R"("parameters": [{"name": "Show", "type": "trigger"}])";

struct Case {
  // Label shown by the trace when the case fails.
  const char* what;
  std::string document;
  // Leaves out the document name, which the loop puts in front.
  std::string message;  // path: message
};

TEST(PanelContent, MalformedControllerAssetFailsWithOneMessageNamingTheField) {
  // Each document breaks one rule and satisfies the others, because the check accepts exactly one
  // message. The case with an unknown parameter type still has a state, and the transition to
  // Nowhere still has a condition, so neither draws a second error.
  const std::vector<Case> cases = {
      {"no states", Controller("{}"), "fields.states: a controller needs at least one state"},
      {"unknown parameter type",
       Controller(R"({"parameters": [{"name": "P", "type": "double"}], "states": [{"name": "A"}]})"),
       R"(fields.parameters[0].type: 'double' is not "float", "int", "bool" or "trigger")"},
      {"two states of a name", Controller(R"({"states": [{"name": "A"}, {"name": "A"}]})"),
       "fields.states[1].name: two states are named 'A'"},
      {"length not above 0", Controller(R"({"states": [{"name": "A", "length": 0}]})"),
       "fields.states[0].length: state 'A' needs a length above 0"},
      {"transition to no state",
       Controller(
           R"({)" + kTrigger +
           R"(, "states": [{"name": "A", "transitions": [{"to": "Nowhere", "conditions": [{"parameter": "Show"}]}]}]})"),
       "fields.states[0].transitions[0].to: names no state 'Nowhere'"},
      {"mode does not suit the parameter",
       Controller(
           R"({)" + kTrigger +
           R"(, "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "Show", "mode": "greater"}]}]}]})"),
       "fields.states[0].transitions[0].conditions[0].mode: 'greater' does not suit the trigger parameter "
       "'Show'"},
      {"transition that would always fire",
       Controller(R"({"states": [{"name": "A"}], "anyState": [{"to": "A"}]})"),
       "fields.anyState[0]: a transition needs a condition or an exit time"},
      {"unregistered behaviour", Controller(R"({"states": [{"name": "A", "behaviours": ["Nope"]}]})"),
       "fields.states[0].behaviours[0]: field 'behaviours' of AnimatorStateEntry: unknown type 'Nope'"},
      {"default state unknown", Controller(R"({"states": [{"name": "A"}], "defaultState": "B"})"),
       "fields.defaultState: names no state 'B'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case names its asset "C", so each gets a fresh world and registry and nothing carries
    // over from the case before.
    HeadlessWorld h;
    AssetRegistry assets;
    ContentLibrary library{h.world(), assets};
    EXPECT_THAT(Texts(library.Load({{"c.json", c.document}})), ElementsAre("c.json: " + c.message));
    EXPECT_FALSE(assets.Contains("C"));
  }
}

TEST(PanelContent, AnimatorOfABrokenControllerFailsItsSceneToo) {
  HeadlessWorld h;
  AssetRegistry assets;
  ContentLibrary library{h.world(), assets};
  // The two adjacent literals join into one JSON string. The scene has no mistake of its own; it
  // fails only because asset "C" does.
  const std::string scene = R"({"kind": "scene", "name": "S", "objects": [{"name": "Panel", "components": [)"
                            R"({"type": "Animator", "fields": {"controller": {"asset": "C"}}}]}]})";
  EXPECT_THAT(
      Texts(library.Load({{"c.json", Controller("{}")}, {"s.json", scene}})),
      ElementsAre(
          "c.json: fields.states: a controller needs at least one state",
          "s.json: objects[0].components[0].fields.controller.asset: field 'controller' of Animator refers "
          "to asset 'C', which did not load (c.json)"));
  // The scene is dropped as a whole rather than registered with an animator that lacks its
  // controller.
  EXPECT_FALSE(library.HasScene("S"));
}

}  // namespace
}  // namespace engine
