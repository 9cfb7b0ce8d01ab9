// The ready-made event components: the activator, lifecycle reactions and
// messages by key and by name.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/reflect/type_builder.h"
#include "engine/testing/headless_world.h"
#include "framework/core/application_manager.h"
#include "framework/events/activator.h"
#include "framework/events/global_event.h"
#include "framework/events/lifecycle_events.h"
#include "framework/events/message_packet.h"
#include "framework/events/message_receiver.h"
#include "framework/pooling/pool_manager.h"
#include "framework/pooling/poolable.h"

// Writes down the calls that reach it.
struct CallJournal : engine::ComponentOf<CallJournal> {
  std::vector<std::string> calls;
  void Note(const std::string& what) { calls.push_back(what); }
  void Hit() { calls.push_back("hit"); }
  void Take(int32_t v) { calls.push_back("take " + std::to_string(v)); }
};
// Publishes the three methods by name. The reactions and packets in these tests find them through
// these strings, so a renamed operation must be renamed there as well.
REFLECT_TYPE(CallJournal, engine::Component) {
  type.Operation<&CallJournal::Note>("Note");
  type.Operation<&CallJournal::Hit>("Hit");
  type.Operation<&CallJournal::Take>("Take");
}

namespace Quillon::Events {
namespace {
using ::testing::ElementsAre;

// The journal sits on an object of its own, so it outlives the panels, tiles and receivers that
// write to it.
struct ComponentsTest : ::testing::Test {
  engine::HeadlessWorld h;
  engine::SceneObject& journalObject = h.CreateObject("Journal");
  CallJournal& journal = journalObject.AddComponent<CallJournal>();
  ComponentsTest() { ApplicationManager::Instance(); }
};

TEST_F(ComponentsTest, ActivatorsShowAndHideOnTheirEventsByTheBooleanTheyCarry) {
  GlobalEvent open("Open", 1), close("Close", 2);
  open.debug = close.debug = false;
  engine::SceneObject& panel = h.CreateObject("Panel");
  // Kept inactive while the activator is set up, so that its handlers are in place before it
  // wakes.
  panel.SetActive(false);
  auto& activator = panel.AddComponent<Activator>();
  // Otherwise waking could hide the panel again.
  activator.hideOnAwake = false;
  activator.showHandlers.emplace_back(&open);
  activator.hideHandlers.emplace_back(&close);
  activator.Show();  // wakes it: its handlers register
  panel.SetActive(false);

  struct Case {
    GlobalEvent* event;
    engine::Value argument;
    bool shown;
  };
  // A boolean argument decides for itself: open shows on true and hides on false, close does the
  // reverse. With no argument or one of another type, such as the text or the 3, the event does
  // what its name says. The rows run in order on one panel that starts hidden, and each but the
  // fourth changes its state, so a raise that had no effect would be noticed. Some rows also need
  // the handlers to work while the panel is hidden.
  const Case cases[] = {
      {&open, engine::Value(), true},       {&open, engine::Value(false), false},
      {&open, engine::Value("text"), true}, {&open, engine::Value(true), true},
      {&close, engine::Value(), false},     {&close, engine::Value(false), true},
      {&close, engine::Value(3), false},
  };
  for (const Case& c : cases) {
    c.event->InvokeGlobal(c.argument);
    EXPECT_EQ(panel.activeSelf(), c.shown) << c.event->Name() << " " << engine::ToString(c.argument);
  }

  activator.debug = true;
  // The argument is inverted: not inactive means active, which is why the log line says True.
  activator.SetInActive(engine::Value(false));
  EXPECT_EQ(h.logs().Count("Setting Panel active = True"), 1u);

  // The raise after this would reach a destroyed component if its handlers stayed on the event.
  h.objects().DestroyImmediate(panel);
  open.InvokeGlobal();  // nothing registered any more
}

TEST_F(ComponentsTest, LifecycleReactionsRunAtTheirMomentsAndOnKillOnlyWhenPooled) {
  engine::SceneObject& tile = h.world().objects().CreateTemplate("Tile");
  auto& poolable = tile.AddComponent<Pooling::Poolable>();
  auto& life = tile.AddComponent<LifecycleEvents>();
  // The position in this list is cast to the event type below, so the order must match the
  // enumeration's values from 0 to 6.
  const char* names[] = {"create", "start", "enable", "spawn", "disable", "destroy", "kill"};
  for (int type = 0; type < 7; ++type) {
    LifecycleEvent entry;
    entry.eventType = static_cast<LifecycleEventType>(type);
    // The moment's name is bound as a fixed argument, so each reaction writes which moment it was.
    entry.lifecycleEvent.AddFixed(journal, "Note", engine::Value(names[type]));
    life.events.push_back(std::move(entry));
  }
  engine::SceneObject& plain = h.CreateObject("Plain");
  // Inactive until the events are copied in; otherwise the create and enable moments could pass
  // with no reactions listed.
  plain.SetActive(false);
  auto& plainLife = plain.AddComponent<LifecycleEvents>();
  plainLife.events = life.events;
  journal.calls.clear();
  plain.SetActive(true);
  h.Step();
  h.objects().DestroyImmediate(plain);
  // Start comes after enable because it waits for the step. Spawn and kill are absent, as this
  // object did not come from a pool.
  EXPECT_THAT(journal.calls, ElementsAre("create", "enable", "start", "disable", "destroy"));

  journal.calls.clear();
  Pooling::Poolable* copy = Pooling::PoolManager::Spawn(poolable);
  ASSERT_NE(copy, nullptr);
  h.Step();
  // Drops what spawning and the first step wrote, so that the next check sees only the switch off
  // and on.
  journal.calls.clear();
  copy->gameObject().SetActive(false);  // disabled for another reason
  copy->gameObject().SetActive(true);
  EXPECT_THAT(journal.calls, ElementsAre("disable", "enable"));
  journal.calls.clear();
  copy->Kill();
  // Killing a pooled copy disables it and does not destroy it, which leaves it available for the
  // next spawn.
  EXPECT_THAT(journal.calls, ElementsAre("disable", "kill"));
  journal.calls.clear();
  Pooling::PoolManager::Spawn(poolable);  // the idle copy comes back
  // Checks only that both moments occur, whatever their order and whatever else is written.
  EXPECT_THAT(journal.calls, ::testing::IsSupersetOf({"enable", "spawn"}));
  EXPECT_THAT(journal.calls, ::testing::Not(::testing::Contains("kill")));
}

// Root carries the broadcaster, and its two children carry receivers for the keys a and b.
TEST_F(ComponentsTest, ABroadcasterForwardsKeysToTheReceiversBelowIt) {
  engine::SceneObject& root = h.CreateObject("Root");
  // Inactive while the tree is built, so both receivers are in place when the broadcaster wakes
  // and gathers them.
  root.SetActive(false);
  auto& broadcaster = root.AddComponent<MessageBroadcaster>();
  broadcaster.key = "a";
  broadcaster.onTrigger.AddFixed(journal, "Note", engine::Value("broadcaster"));
  engine::SceneObject& first = h.CreateObject("First");
  first.SetParent(&root, false);
  auto& a = first.AddComponent<MessageReceiver>();
  a.key = "a";
  a.onTrigger.AddFixed(journal, "Note", engine::Value("a"));
  engine::SceneObject& second = h.CreateObject("Second");
  second.SetParent(&root, false);
  auto& b = second.AddComponent<MessageReceiver>();
  b.key = "b";
  b.onTrigger.AddFixed(journal, "Note", engine::Value("b"));
  root.SetActive(true);
  ASSERT_EQ(broadcaster.recievers.size(), 2u);
  broadcaster.TriggerMessage("a");
  broadcaster.TriggerMessage("A");  // keys are case-sensitive
  // Only the receiver with key a reacted. The broadcaster has the same key, but forwarding does
  // not run its own reaction.
  EXPECT_THAT(journal.calls, ElementsAre("a"));

  MessagePacket packet;
  // A packet reaches a receiver by key directly, with no broadcaster taking part.
  packet.SendToReceivers(&second, "b");
  EXPECT_THAT(journal.calls, ElementsAre("a", "b"));
}

// Two journals, one on a parent and one on its child, show how far each kind of packet travels.
TEST_F(ComponentsTest, PacketsCallTheirOperationInTheirReachWithOrWithoutTheirValue) {
  engine::SceneObject& child = h.CreateObject("Child");
  child.SetParent(&journalObject, false);
  auto& below = child.AddComponent<CallJournal>();
  MessagePacket packet;
  packet.methodName = "Hit";
  packet.debug = true;
  packet.Send(&child);
  EXPECT_THAT(below.calls, ElementsAre("hit"));
  // With the packet's initial type the call stays on the target; the parent hears nothing.
  EXPECT_TRUE(journal.calls.empty());
  EXPECT_EQ(h.logs().Count("Sent message Hit to Child"), 1u);

  // Upwards takes in the target as well as its parent, which gives the child its second hit.
  packet.type = MessageType::UPWARDS;
  packet.Send(&child);
  EXPECT_THAT(journal.calls, ElementsAre("hit"));

  packet.type = MessageType::BROADCAST;
  packet.methodName = "Take";
  // Take needs an argument, so the packet must be told to send its value along.
  packet.sendValue = true;
  packet.value = DynamicValue::Of(int32_t{4});
  packet.Send(&journalObject);
  EXPECT_THAT(journal.calls, ElementsAre("hit", "take 4"));
  // One hit from the plain send, one from the upward send, and the 4 from the broadcast that
  // started at the parent.
  EXPECT_THAT(below.calls, ElementsAre("hit", "hit", "take 4"));
}

}  // namespace
}  // namespace Quillon::Events
