/*
 * Tests a list of calls to named operations on objects, as used for Gadget's onFire. Entries are
 * checked against the registered types when added, and a refused one leaves the list unchanged and
 * gives a reason. Invoke then runs the entries in order, with an argument fixed at adding time,
 * one passed to Invoke, or none. The gadgets' calls lists show what ran. Later tests destroy
 * targets, clear or destroy the list during its own run, and copy templates whose reactions refer
 * to objects inside them.
 */
#include "engine/reflect/reaction_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/reflect/test_types.h"
#include "engine/reflect/type_registry.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {
using ::testing::ElementsAre;
using testing::Gadget;
using testing::LoudGadget;

// Mixes the three ways to add an entry, so that one list shows which of them run when Invoke has
// an argument and which when it has none.
TEST(ReactionList, RunsEntriesInOrderAsConfiguredOrWithThePassedArgument) {
  HeadlessWorld h;
  SceneObject& a = h.CreateObject("A");
  LoudGadget& loud = a.AddComponent<LoudGadget>();
  SceneObject& b = h.CreateObject("B");

  ReactionList list;
  ASSERT_TRUE(list.Add(loud, "Shout"));
  ASSERT_TRUE(list.AddFixed(loud, "Add", Value(int32_t{5})));  // declared on the base type
  ASSERT_TRUE(list.AddPassed(loud, "SetLabel", ValueKind::String));
  ASSERT_TRUE(list.AddFixed(loud, "Aim", Value(&b)));
  ASSERT_TRUE(list.AddPassed(loud, "Take", ValueKind::Any));
  ASSERT_TRUE(list.AddFixed(loud, "Take", Value(Vector2(1, 2))));  // any value, fixed
  EXPECT_EQ(list.size(), 6u);

  // With nothing passed, the two AddPassed entries are skipped and the other four run in the order
  // they were added.
  list.Invoke();
  EXPECT_THAT(loud.calls, ElementsAre("Shout", "Add(5)", "Aim(B)", "Take((1, 2))"));
  loud.calls.clear();

  list.Invoke(Value("hello"));
  // All six run now. SetLabel receives the bare text, while Take prints its Value through
  // ToString, which puts a string in quotes.
  EXPECT_THAT(loud.calls,
              ElementsAre("Shout", "Add(5)", "SetLabel(hello)", "Aim(B)", "Take(\"hello\")", "Take((1, 2))"));
  // The count is not reset between the two runs, so the fixed Add(5) leaves 5 + 5 = 10.
  EXPECT_EQ(loud.count, 10);
}

TEST(ReactionList, TargetsSceneObjectsToo) {
  HeadlessWorld h;
  SceneObject& door = h.CreateObject("Door");
  ReactionList list;
  ASSERT_TRUE(list.AddPassed(door, "SetActive", ValueKind::Bool));
  list.Invoke(Value(false));
  EXPECT_FALSE(door.activeSelf());
  // The door is inactive by now, and the reaction must still reach it to switch it back on.
  list.Invoke(Value(true));
  EXPECT_TRUE(door.activeSelf());
}

TEST(ReactionList, NamesThatDoNotResolveAreReportedWhenAdded) {
  HeadlessWorld h;
  SceneObject& a = h.CreateObject("A");
  Gadget& gadget = a.AddComponent<Gadget>();
  testing::Hidden& hidden = a.AddComponent<testing::Hidden>();
  testing::Settings settings;
  settings.SetName("Fast");

  // Each case wraps one way of adding in a function, so a single loop can check the refusal, the
  // exact message and the untouched list for all of them.
  struct Case {
    const char* what;
    std::function<bool(ReactionList&, std::string*)> add;
    const char* message;
  };
  // When the name exists but takes something else, the message lists what the type has, as in "it
  // has Add(int)"; an unknown name gets no such hint. An object of the wrong class is shown by its
  // name, which is why the settings are called Fast.
  const std::vector<Case> cases = {
      {"unknown name", [&](ReactionList& l, std::string* e) { return l.Add(gadget, "Explode", e); },
       "'A' (Gadget) has no operation 'Explode' taking no argument"},
      {"argument missing", [&](ReactionList& l, std::string* e) { return l.Add(gadget, "Add", e); },
       "'A' (Gadget) has no operation 'Add' taking no argument (it has Add(int))"},
      {"wrong fixed kind",
       [&](ReactionList& l, std::string* e) { return l.AddFixed(gadget, "Add", Value(1.5f), e); },
       "'A' (Gadget) has no operation 'Add' taking float (it has Add(int))"},
      {"wrong passed kind",
       [&](ReactionList& l, std::string* e) { return l.AddPassed(gadget, "Scale", ValueKind::Int, e); },
       "'A' (Gadget) has no operation 'Scale' taking int (it has Scale(float))"},
      {"object of the wrong class",
       [&](ReactionList& l, std::string* e) { return l.AddFixed(gadget, "Aim", Value(&settings), e); },
       "operation 'Aim' of 'A' takes reference to engine::SceneObject, not Fast"},
      {"passed kind that cannot be passed",
       [&](ReactionList& l, std::string* e) { return l.AddPassed(gadget, "Aim", ValueKind::Vector3, e); },
       "a passed reaction argument is bool, int, float, string or object, not vector3"},
      {"unregistered target type", [&](ReactionList& l, std::string* e) { return l.Add(hidden, "Fire", e); },
       "'A' has type engine::testing::Hidden, which is not registered"},
  };
  // Each round starts from an empty list, so finding it empty afterwards shows that the refused
  // entry was not kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReactionList list;
    std::string error;
    EXPECT_FALSE(c.add(list, &error));
    EXPECT_EQ(error, c.message);
    EXPECT_TRUE(list.empty());
  }

  // Without an error sink the reason goes to the log.
  ReactionList list;
  EXPECT_FALSE(list.Add(gadget, "Explode"));
  EXPECT_TRUE(
      h.logs().Contains(LogLevel::Error, "'A' (Gadget) has no operation 'Explode' taking no argument"));
}

TEST(ReactionList, PassedArgumentOfTheWrongKindIsLoggedAndSkipped) {
  HeadlessWorld h;
  Gadget& gadget = h.CreateObject("A").AddComponent<Gadget>();
  ReactionList list;
  // This entry is valid when added, because Add does take an int. The mismatch appears only when
  // Invoke passes 2.5.
  list.AddPassed(gadget, "Add", ValueKind::Int);
  list.Add(gadget, "Fire");
  list.Invoke(Value(2.5f));
  // The bad entry is skipped alone: Fire, which takes no argument, still runs after it.
  EXPECT_THAT(gadget.calls, ElementsAre("Fire"));
  EXPECT_TRUE(h.logs().Contains(LogLevel::Error, "Reaction Add on A expects int, not 2.5"));
}

// An operation with several parameters takes one array, an item per parameter.
TEST(ReactionList, SeveralParametersTakeOneArrayOfArguments) {
  HeadlessWorld h;
  SceneObject& a = h.CreateObject("A");
  Gadget& gadget = a.AddComponent<Gadget>();
  SceneObject& b = h.CreateObject("B");
  testing::Settings settings;
  settings.SetName("Fast");

  ReactionList good;
  ASSERT_TRUE(good.AddFixed(gadget, "Move", Value(ValueArray{int32_t{3}, 1.5f, Value(&b)})));
  // An empty Value is accepted for the object parameter and arrives as a null pointer, which Move
  // prints as "none".
  ASSERT_TRUE(good.AddFixed(gadget, "Move", Value(ValueArray{int32_t{-1}, 0.0f, Value()})));  // none
  good.Invoke();
  EXPECT_THAT(gadget.calls, ElementsAre("Move(3, 1.5, B)", "Move(-1, 0, none)"));

  // Two kinds of refusal are expected: this ending follows when no Move takes the kind given,
  // while the text below is for an array whose items do not match the parameters.
  const std::string has = " (it has Move(int, float, reference to engine::SceneObject))";
  const std::string takes =
      "operation 'Move' of 'A' takes an array of (int, float, reference to "
      "engine::SceneObject), not ";
  // The arrays fail by count, by the kind of one item, or by the class of the object. The last row
  // is a plain int, which fails earlier because Move takes only an array.
  const std::vector<std::pair<Value, std::string>> bad = {
      {Value(ValueArray{int32_t{3}, 1.5f}), takes + "[3, 1.5]"},
      {Value(ValueArray{int32_t{3}, 1.5f, Value(&b), int32_t{4}}), takes + "[3, 1.5, B, 4]"},
      {Value(ValueArray{1.5f, 1.5f, Value(&b)}), takes + "[1.5, 1.5, B]"},
      {Value(ValueArray{int32_t{3}, "fast", Value(&b)}), takes + "[3, \"fast\", B]"},
      {Value(ValueArray{int32_t{3}, 1.5f, Value(&settings)}), takes + "[3, 1.5, Fast]"},
      {Value(ValueArray{}), takes + "[]"},
      {Value(int32_t{3}), "'A' (Gadget) has no operation 'Move' taking int" + has},
  };
  for (const auto& [argument, message] : bad) {
    SCOPED_TRACE(ToString(argument));
    ReactionList list;
    std::string error;
    EXPECT_FALSE(list.AddFixed(gadget, "Move", argument, &error));
    EXPECT_EQ(error, message);
    EXPECT_TRUE(list.empty());
  }
  std::string error;
  ReactionList none;
  EXPECT_FALSE(none.Add(gadget, "Move", &error));
  EXPECT_EQ(error, "'A' (Gadget) has no operation 'Move' taking no argument" + has);

  // Called by hand (as an event handler does) with a wrong count or kind: no call, false.
  const OperationInfo* op =
      FindOperationFor(*TypeRegistry::Global().TypeOf(gadget), "Move", ValueKind::Array);
  // Looking up by the Array kind finds Move, as it has several parameters. The ASSERT stops the
  // test here, since the pointer is used below.
  ASSERT_NE(op, nullptr);
  // The two good calls above are still recorded and have to go before the final check for an empty
  // list means something.
  gadget.calls.clear();
  EXPECT_FALSE(op->Invoke(gadget, Value(ValueArray{int32_t{3}, 1.5f})));
  // The literal 2.0 is a double, not a float, and that alone is enough for the call to be refused.
  EXPECT_FALSE(op->Invoke(gadget, Value(ValueArray{int32_t{3}, 2.0, Value(&b)})));
  EXPECT_FALSE(op->Invoke(gadget, Value(ValueArray{int32_t{3}, 1.5f, Value(&settings)})));
  EXPECT_FALSE(op->Invoke(gadget, Value(int32_t{3})));
  EXPECT_TRUE(gadget.calls.empty());
}

TEST(ReactionList, SkipsDestroyedTargetsAndSurvivesChangesMadeByItsOwnReactions) {
  HeadlessWorld h;
  Gadget& first = h.CreateObject("First").AddComponent<Gadget>();
  SceneObject& doomed = h.CreateObject("Doomed");
  Gadget& gone = doomed.AddComponent<Gadget>();
  SceneObject& holderObject = h.CreateObject("Holder");
  Gadget& holder = holderObject.AddComponent<Gadget>();

  // The list is destroyed, with its holder, by its second reaction.
  ASSERT_TRUE(holder.onFire.Add(gone, "Fire"));
  // These entries act on First, which outlives the holder, so its calls can still be read after
  // the list is gone.
  ASSERT_TRUE(holder.onFire.AddFixed(first, "Add", Value(int32_t{1})));
  ASSERT_TRUE(holder.onFire.AddFixed(first, "Destroy", Value(&holderObject)));
  ASSERT_TRUE(holder.onFire.Add(first, "Fire"));
  // Destroys the target of the first entry before the run, so Invoke has to pass over it and go on
  // with the rest.
  h->objects().DestroyImmediate(doomed);
  // The run must not depend on the list itself: Destroy removes it halfway, yet First's Fire,
  // added after it, is still expected. The holder must not be used after this line.
  holder.onFire.Invoke();
  EXPECT_THAT(first.calls, ElementsAre("Add(1)", "Destroy(Holder)", "Fire"));

  // A list cleared by its own first reaction finishes the run it began.
  first.calls.clear();
  // The first Fire records itself, clears the list and still runs Add(2) from the run in progress.
  // The second finds no reactions and records only "Fire".
  ASSERT_TRUE(first.onFire.Add(first, "ClearReactions"));
  ASSERT_TRUE(first.onFire.AddFixed(first, "Add", Value(int32_t{2})));
  first.Fire();
  first.Fire();
  EXPECT_THAT(first.calls, ElementsAre("Fire", "ClearReactions", "Add(2)", "Fire"));
}

TEST(ReactionList, TemplateCopiesPointAtTheirOwnTargets) {
  HeadlessWorld h;
  SceneObject& prefab = h->objects().CreateTemplate("Prefab");
  Gadget& button = prefab.AddComponent<Gadget>();
  SceneObject& lamp = h->objects().CreateTemplate("Lamp");
  lamp.SetParent(&prefab);
  Gadget& lampGadget = lamp.AddComponent<Gadget>();
  // Both reactions point at the lamp inside the same prefab, so a copy of the prefab has to
  // redirect them to its own lamp.
  ASSERT_TRUE(button.onFire.AddFixed(lampGadget, "Add", Value(int32_t{3})));
  ASSERT_TRUE(button.onFire.AddPassed(lamp, "SetActive", ValueKind::Bool));

  SceneObject& copy = h->objects().Instantiate(prefab);
  Gadget* copyButton = copy.GetComponent<Gadget>();
  SceneObject* copyLamp = copy.FindChild("Lamp");
  ASSERT_NE(copyLamp, nullptr);
  // Only the SetActive entry takes the passed false; the fixed Add(3) ignores it.
  copyButton->onFire.Invoke(Value(false));
  EXPECT_EQ(copyLamp->GetComponent<Gadget>()->count, 3);
  EXPECT_FALSE(copyLamp->activeSelf());
  // The template's lamp keeps its count of 0 and stays active, which shows that the copied
  // reactions did not act on the original.
  EXPECT_EQ(lampGadget.count, 0);
  EXPECT_TRUE(lamp.activeSelf());
}

}  // namespace
}  // namespace engine
