// Context managers: the current object, its default, saving and restoring,
// and the components that follow it.
#include "framework/core/context_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "framework/core/context_components.h"
#include "framework/core/entity.h"
#include "key_test_support.h"

namespace Quillon::Context {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gives each test a registered manager and two registered entities, and counts the manager's
// notifications in changes. The store, world and logs that the tests use are inherited.
class ContextTest : public KeyTest {
 protected:
  ContextTest() {
    // The members declared below are already constructed when this body runs, so they can be
    // registered here.
    Register(manager, knight, mage);
    token = manager.onContextChanged().Subscribe([this] { ++changes; });
  }
  ContextManager manager{"Character", 300};
  Entity knight{"Knight", 301};
  Entity mage{"Mage", 302};
  int changes = 0;
  engine::CallbackToken token = 0;
};

TEST_F(ContextTest, TheDefaultAnswersWhileNothingIsSet) {
  manager.defaultContext = DynamicValue::Of(&knight);
  EXPECT_EQ(manager.GetContextObject<Entity>(), &knight);
  manager.Set(Box(&mage));
  EXPECT_EQ(manager.GetContextObject<Entity>(), &mage);
  manager.Clear();
  EXPECT_EQ(manager.GetContextObject<Entity>(), &knight);
  // The two notifications come from Set and Clear. Assigning defaultContext is a plain field write
  // and, like the lookups, tells nobody.
  EXPECT_EQ(changes, 2);

  manager.Set(Box(7));  // a plain number is no entity ...
  EXPECT_EQ(manager.GetContextObject<Entity>(), nullptr);
  EXPECT_EQ(manager.GetContext<int32_t>(), 7);
  manager.useDefaultContext = true;  // ... unless the default stands in
  EXPECT_EQ(manager.GetContextObject<Entity>(), &knight);
  // useDefaultContext is still on here, yet with this flag off a cleared manager answers none
  // instead of the knight.
  manager.defaultOverridesNull = false;
  manager.Clear();
  EXPECT_TRUE(IsNone(manager.Context()));
  EXPECT_TRUE(manager.IsInContext(std::monostate{}));
}

TEST_F(ContextTest, AKeyIsSavedByIdAndRestoredWithoutANotification) {
  manager.saveOnChange = true;
  manager.Set(Box(&knight));
  // Both entry names end in the manager's own name, so renaming a manager would lose sight of what
  // it had saved.
  EXPECT_EQ(store.GetString("StoredContextTypeCharacter", ""), "Quillon::Entity");
  EXPECT_TRUE(store.HasKey("StoredContextCharacter"));
  manager.Clear();  // the saved entries stay
  EXPECT_TRUE(store.HasKey("StoredContextCharacter"));

  // The next launch: initialisation tells the listeners of none, then loads.
  changes = 0;
  manager.Initialize();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(manager.GetContextObject<Entity>(), &knight);
  // The one notification was sent before the knight was loaded. A component that relies on
  // notifications alone would not learn of the restored value and has to read the context itself.
  EXPECT_EQ(changes, 1);
}

TEST_F(ContextTest, PlainValuesRoundTripAndUnwritableOnesAreRefused) {
  manager.Set(Box(std::string("blue")));
  manager.Save();
  // Writing the field directly bypasses Set and Clear, so the value found after Load can have come
  // only from the store.
  manager.context = std::monostate{};
  manager.Load();
  EXPECT_EQ(manager.GetContext<std::string>(), "blue");

  engine::SceneObject& object = world.CreateObject("Picked");
  manager.Set(Box(&object));
  try {
    manager.Save();
    ADD_FAILURE() << "a scene object cannot be saved";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Can not serialize an object of type engine::SceneObject");
  }
  // The type entry still names the earlier string, so the refusal has to happen before either
  // entry is overwritten.
  EXPECT_EQ(store.GetString("StoredContextTypeCharacter", ""), "String");  // the entries keep their contents
}

TEST_F(ContextTest, StoredEntriesThatNoLongerReadLeaveNoneWithAWarning) {
  struct Case {
    const char* type;
    const char* value;
    const char* warning;
  };
  // The cases fail at successive stages: the type name is not found, the text is not base64, and
  // the decoded data does not yield the named type.
  for (Case c :
       {Case{"Quillon::RemovedType", "AAEAAAD", "names no known type"},
        Case{"Int32", "%%% not base64 %%%", "cannot be read"},
        Case{"Quillon::Entity", "AAEAAAD/////AQAAAAAAAAAEAQAAAAxTeXN0ZW0uSW50MzI", "cannot be read"}}) {
    // The last two cases expect the same warning, so one left over from the previous round would
    // hide a missing one.
    logs.Clear();
    store.SetString("StoredContextTypeCharacter", c.type);
    store.SetString("StoredContextCharacter", c.value);
    // Starting from a real entity shows that a failed load leaves none rather than the previous
    // context. saveOnChange is not turned on here, since Set would then replace the entries just
    // planted.
    manager.Set(Box(&mage));
    EXPECT_NO_THROW(manager.Initialize()) << c.type;
    EXPECT_TRUE(IsNone(manager.context)) << c.type;
    EXPECT_THAT(logs.Messages(), testing::Contains(HasSubstr(c.warning))) << c.type;
  }
}

TEST_F(ContextTest, EventsSelectOnceAndDeselectOnce) {
  engine::SceneObject& object = world.CreateObject("KnightButton");
  auto& events = object.AddComponent<ContextEvents>();
  events.contextManager = engine::Ref<ContextManager>(&manager);
  events.contextObject = DynamicValue::Of(&knight);
  auto& recorder = object.AddComponent<engine::Text>();  // a target with a SetText operation
  ASSERT_TRUE(events.onSelected.AddFixed(recorder, "SetText", engine::Value("selected")));
  ASSERT_TRUE(events.onDeselected.AddFixed(recorder, "SetText", engine::Value("deselected")));
  world.Step();  // subscribes on its first frame
  manager.Set(Box(&knight));
  EXPECT_TRUE(events.InContext());
  EXPECT_EQ(recorder.text, "selected");
  // Emptying the text makes a repeated call visible, because a second run of the event would write
  // the same word again.
  recorder.text.clear();
  manager.Set(Box(&knight));  // the same again: stays selected, nothing runs
  EXPECT_EQ(recorder.text, "");
  manager.Set(Box(&mage));
  EXPECT_FALSE(events.InContext());
  EXPECT_EQ(recorder.text, "deselected");
  recorder.text.clear();
  manager.Set(Box(5));  // still not this one: nothing runs
  EXPECT_EQ(recorder.text, "");
}

TEST_F(ContextTest, AnIdentificationFollowsTheContextsEntity) {
  engine::SceneObject& object = world.CreateObject("Player");
  // The object stays inactive until its context field is assigned and the manager already holds
  // the knight. The first check then covers picking up an existing context on activation, and the
  // second covers following a later change.
  object.SetActive(false);
  auto& identification = object.AddComponent<ContextIdentification>();
  identification.context = engine::Ref<ContextManager>(&manager);
  manager.Set(Box(&knight));
  object.SetActive(true);
  EXPECT_EQ(identification.GetKey(), &knight);
  manager.Set(Box(&mage));
  EXPECT_EQ(identification.GetKey(), &mage);
}

TEST_F(ContextTest, TheNodeSelectorCommitsTheTouchedNodeOnceReleasedAndAfterTheDelay) {
  // With frames of 0.02 s, the 50 steps below last 1 s, twice the selector's delay of 0.5 s. An
  // uncommitted node at that point is thus due to the held pointer and not to too little time.
  world.SetFrameDelta(0.02f);
  ContextManager selection{"Selection", 303};
  engine::SceneObject& node = world.CreateObject("MageNode");
  node.SetTag("Node");
  // The box spans 2.5 to 3.5 along x, out of reach of the selector's 0.5 radius until the selector
  // is moved here.
  node.transform().SetPosition({3, 0, 0});
  node.AddComponent<engine::BoxCollider>().size = {1, 1, 1};
  node.AddComponent<Identification>().SetKey(&mage);

  engine::SceneObject& selectorObject = world.CreateObject("Selector");
  auto& trigger = selectorObject.AddComponent<engine::SphereCollider>();
  trigger.radius = 0.5f;
  trigger.isTrigger = true;
  // A kinematic body takes part in trigger contacts but is not moved by gravity, so the selector
  // stays where the test puts it.
  selectorObject.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
  auto& selector = selectorObject.AddComponent<NodeSelector>();
  selector.displayContext = engine::Ref<ContextManager>(&manager);
  selector.selectionContext = engine::Ref<ContextManager>(&selection);
  selector.contextDelay = 0.5f;

  world.PointerDown({10, 10});
  selectorObject.transform().SetPosition({3, 0, 0});  // dragged onto the node
  world.Step(50);
  EXPECT_EQ(selector.targetingNode.get(), node.GetComponent<Identification>());
  EXPECT_EQ(selector.CurrentNode(), nullptr);  // held: never commits
  world.PointerUp({10, 10});
  // The delay counts from the release: 0.4 s is still short of 0.5 s, and the further 0.2 s brings
  // it to 0.6 s.
  world.StepSeconds(0.4);
  EXPECT_EQ(selector.CurrentNode(), nullptr);
  world.StepSeconds(0.2);
  EXPECT_EQ(selector.CurrentNode(), node.GetComponent<Identification>());
  EXPECT_EQ(manager.GetContextObject<Entity>(), &mage);
  // Committing a node changes the display context only. The selection context waits for the
  // explicit SelectCurrent call.
  EXPECT_EQ(selection.GetContextObject<Entity>(), nullptr);
  selector.SelectCurrent();
  EXPECT_EQ(selection.GetContextObject<Entity>(), &mage);
}

TEST_F(ContextTest, BasicContextsHoldAnyObjectAndStartEmpty) {
  ContextBasic basic;
  int told = 0;
  basic.onContextChanged().Subscribe([&] { ++told; });
  basic.Awake();
  EXPECT_EQ(told, 1);
  basic.SetUnityObject(&knight);
  EXPECT_TRUE(basic.IsInContext(Box(&knight)));
  EXPECT_FALSE(basic.IsInContext(Box(&mage)));
  EXPECT_EQ(basic.GetContextObject<Entity>(), &knight);
  basic.Set(Box(2.5f));
  EXPECT_EQ(basic.GetContextObject<Entity>(), nullptr);
  // Awake, SetUnityObject and Set each notify once, while the membership checks and lookups add
  // nothing.
  EXPECT_EQ(told, 3);
}

}  // namespace
}  // namespace Quillon::Context
