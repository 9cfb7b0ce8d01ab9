/*
 * Checks which components a message sent by name reaches, and what is logged when it reaches none.
 * Each test makes a HeadlessWorld and then a Tree of Gadgets inside it. The send functions return
 * how many components took the message, and the gadgets record the calls in their own lists, so
 * the tests compare the two. The later tests cover how an argument selects an operation, arrays
 * for operations with several parameters, and a receiver that destroys part of the tree during the
 * send.
 */
#include "engine/reflect/messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/reflect/test_types.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {
using ::testing::ElementsAre;
using testing::Gadget;
using ::testing::IsEmpty;
using testing::LoudGadget;

// Root - Middle - Leaf, plus an inactive Sleeper under Middle; each carries a Gadget.
struct Tree {
  // The objects are created in the given world, and Tree keeps only references and pointers to
  // them, so the world has to be declared before the tree and outlive its use.
  explicit Tree(HeadlessWorld& h)
      : root(h.CreateObject("Root")),
        middle(h.CreateObject("Middle")),
        leaf(h.CreateObject("Leaf")),
        sleeper(h.CreateObject("Sleeper")) {
    middle.SetParent(&root);
    leaf.SetParent(&middle);
    sleeper.SetParent(&middle);
    sleeper.SetActive(false);
    // This order fixes the indices the tests rely on: 0 is Root, 1 Middle, 2 Leaf and 3 Sleeper.
    for (SceneObject* o : {&root, &middle, &leaf, &sleeper}) gadgets.push_back(&o->AddComponent<Gadget>());
    // Kept out of the gadgets list because it shares Middle's object name; Reached reports it
    // under a name of its own.
    extra = &middle.AddComponent<LoudGadget>();
    extra->SetEnabled(false);  // disabled components still receive messages
  }
  // Lists receivers in a fixed order, Root, Middle, Leaf, Sleeper and then the extra one, not in
  // order of delivery. It shows just the last call of each, so a check that needs the whole
  // history reads calls itself.
  std::vector<std::string> Reached() const {
    std::vector<std::string> names;
    for (Gadget* g : gadgets)
      if (!g->calls.empty()) names.push_back(g->gameObject().GetName() + ":" + g->calls.back());
    if (!extra->calls.empty()) names.push_back("MiddleLoud:" + extra->calls.back());
    return names;
  }
  SceneObject &root, &middle, &leaf, &sleeper;
  std::vector<Gadget*> gadgets;
  LoudGadget* extra;
};

TEST(Messages, ReachTheObjectItsAncestorsOrItsDescendants) {
  {
    // Each block starts with a fresh world, since calls from an earlier send would otherwise still
    // count as reached.
    HeadlessWorld h;
    Tree tree(h);
    // Two receivers on one object: Middle's Gadget and its disabled LoudGadget. Root above and
    // Leaf below are left alone.
    EXPECT_EQ(SendMessage(tree.middle, "Fire"), 2);
    EXPECT_THAT(tree.Reached(), ElementsAre("Middle:Fire", "MiddleLoud:Fire"));
  }
  {
    HeadlessWorld h;
    Tree tree(h);
    // The four are Leaf, Middle's two components and Root.
    EXPECT_EQ(SendMessageUpwards(tree.leaf, "Add", Value(int32_t{4})), 4);
    EXPECT_THAT(tree.Reached(),
                ElementsAre("Root:Add(4)", "Middle:Add(4)", "Leaf:Add(4)", "MiddleLoud:Add(4)"));
  }
  {
    HeadlessWorld h;
    Tree tree(h);
    EXPECT_EQ(BroadcastMessage(tree.middle, "SetLabel", Value("hi")), 3);  // Sleeper is inactive
    EXPECT_THAT(tree.Reached(),
                ElementsAre("Middle:SetLabel(hi)", "Leaf:SetLabel(hi)", "MiddleLoud:SetLabel(hi)"));
  }
}

TEST(Messages, ArgumentPicksTheOperationOfItsKindOrOneTakingAnyValue) {
  HeadlessWorld h;
  Tree tree(h);
  // One Message object is sent twice with different kinds of argument, so an operation found for
  // the first must not be taken as settled for the second.
  Message take("Take");
  EXPECT_EQ(take.Send(tree.leaf, Value(Vector3(1, 2, 3))), 1);
  EXPECT_THAT(tree.gadgets[2]->calls, ElementsAre("Take((1, 2, 3))"));
  EXPECT_EQ(take.Send(tree.leaf, Value(int32_t{7})), 1);  // resolved again for another kind
  EXPECT_THAT(tree.gadgets[2]->calls, ElementsAre("Take((1, 2, 3))", "Take(7)"));

  // Add takes an int: a float finds no receiver, and no argument finds none either.
  EXPECT_EQ(SendMessage(tree.leaf, "Add", Value(1.5f), SendMessageOptions::DontRequireReceiver), 0);
  EXPECT_EQ(SendMessage(tree.leaf, "Add", SendMessageOptions::DontRequireReceiver), 0);
  EXPECT_THAT(h.logs().Messages(LogLevel::Error), IsEmpty());
}

TEST(Messages, SeveralParametersTakeOneArrayAndAMismatchIsLogged) {
  HeadlessWorld h;
  Tree tree(h);
  // Move takes an int, a float and an object, so the array must hold exactly these three in this
  // order.
  const Value good(ValueArray{int32_t{2}, 0.5f, Value(&tree.root)});
  EXPECT_EQ(SendMessageUpwards(tree.leaf, "Move", good), 4);  // Leaf, Middle and its LoudGadget, Root
  EXPECT_THAT(tree.Reached(), ElementsAre("Root:Move(2, 0.5, Root)", "Middle:Move(2, 0.5, Root)",
                                          "Leaf:Move(2, 0.5, Root)", "MiddleLoud:Move(2, 0.5, Root)"));
  EXPECT_THAT(h.logs().Messages(LogLevel::Error), IsEmpty());

  const std::string expects =
      "Message Move to Leaf expects an array of (int, float, reference to "
      "engine::SceneObject), not ";
  // The rows are an item short, an item too many, an int where a float is wanted, and a string in
  // place of the object. The int is refused too, so items are not converted.
  const std::vector<std::pair<Value, std::string>> bad = {
      {Value(ValueArray{int32_t{2}, 0.5f}), "[2, 0.5]"},
      {Value(ValueArray{int32_t{2}, 0.5f, Value(&tree.root), 1.0f}), "[2, 0.5, Root, 1]"},
      {Value(ValueArray{int32_t{2}, int32_t{5}, Value(&tree.root)}), "[2, 5, Root]"},
      {Value(ValueArray{int32_t{2}, 0.5f, "Root"}), "[2, 0.5, \"Root\"]"},
  };
  for (const auto& [argument, shown] : bad) {
    SCOPED_TRACE(shown);
    // Both lists are emptied each round: Leaf already holds a Move from the good send, and old
    // errors would break the exact match below.
    h.logs().Clear();
    tree.gadgets[2]->calls.clear();
    EXPECT_EQ(SendMessage(tree.leaf, "Move", argument), 0);
    EXPECT_THAT(tree.gadgets[2]->calls, IsEmpty());
    // Two errors are expected: the mismatch itself, and then the missing receiver, because a
    // refused call is not counted as received.
    EXPECT_THAT(h.logs().Messages(LogLevel::Error),
                ElementsAre(expects + shown, "Message Move has no receiver on Leaf"));
  }
}

TEST(Messages, MissingReceiverIsReportedOnlyWhenRequired) {
  HeadlessWorld h;
  Tree tree(h);
  EXPECT_EQ(SendMessage(tree.leaf, "Shout", SendMessageOptions::DontRequireReceiver), 0);
  EXPECT_THAT(h.logs().Messages(LogLevel::Error), IsEmpty());
  EXPECT_EQ(SendMessage(tree.leaf, "Shout"), 0);
  // Sleeper does carry a Gadget with Fire, so it is the inactive object that makes this send fail,
  // not a missing operation.
  EXPECT_EQ(SendMessage(tree.sleeper, "Fire"), 0);  // inactive objects are not reached
  EXPECT_THAT(h.logs().Messages(LogLevel::Error), ElementsAre("Message Shout has no receiver on Leaf",
                                                              "Message Fire has no receiver on Sleeper"));
}

TEST(Messages, ReceiverThatDestroysTheRestOfTheTreeIsSafe) {
  HeadlessWorld h;
  Tree tree(h);
  // Root's gadget destroys Middle (with Leaf) before they are reached.
  tree.gadgets[0]->onFire.AddFixed(*tree.gadgets[0], "Destroy", Value(&tree.middle));
  // Only Root counts: its Fire runs onFire, which destroys Middle while the broadcast is still
  // under way, and the send must then pass over the components that are gone.
  EXPECT_EQ(BroadcastMessage(tree.root, "Fire"), 1);
  EXPECT_EQ(tree.root.childCount(), 0u);
}

}  // namespace
}  // namespace engine
