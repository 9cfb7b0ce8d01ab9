#include "framework/events/global_event.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/reflect/type_builder.h"
#include "engine/testing/headless_world.h"
#include "framework/events/event_agent.h"
#include "framework/events/event_handlers.h"
#include "framework/timing/realtime_timers.h"

// The target of the reaction lists in these tests: it writes down each call.
struct EventProbe : engine::ComponentOf<EventProbe> {
  std::vector<std::string> calls;
  void Ping() { calls.push_back("ping"); }
  void TakeInt(int32_t v) { calls.push_back("int " + std::to_string(v)); }
};
REFLECT_TYPE(EventProbe, engine::Component) {
  type.Operation<&EventProbe::Ping>("Ping");
  type.Operation<&EventProbe::TakeInt>("TakeInt");
}

namespace Quillon::Events {
namespace {
using ::testing::ElementsAre;

// A receiver that records its calls into a shared journal.
struct Recorder : IQuillonEvent {
  std::string label;
  std::vector<std::string>* journal;
  std::function<void()> during;
  Recorder(std::string l, std::vector<std::string>& j) : label(std::move(l)), journal(&j) {}
  engine::Object* Owner() const override { return nullptr; }
  void InvokeEvent() override {
    journal->push_back(label);
    if (during) during();
  }
  void InvokeEvent(const engine::Value& value) override {
    journal->push_back(label + "(" + engine::ToString(value) + ")");
    if (during) during();
  }
};

struct GlobalEventTest : ::testing::Test {
  engine::HeadlessWorld h;
  GlobalEvent event{"Started", 7};
  std::vector<std::string> journal;

  GlobalEventTest() { event.debug = false; }
};

TEST_F(GlobalEventTest, ReceiversRunInOrderAndChangesDuringARaiseTakeEffectAtOnce) {
  Recorder a("A", journal), b("B", journal), c("C", journal), d("D", journal);
  GlobalEvent::RegisterHandler(a, event);
  GlobalEvent::RegisterHandler(b, event);
  GlobalEvent::RegisterHandler(c, event);
  // A adds D (reached in the same raise, after C) and removes B (not called).
  a.during = [&] {
    GlobalEvent::RegisterHandler(d, event);
    GlobalEvent::DeregisterHandler(b, event);
    a.during = nullptr;
  };
  event.InvokeGlobal();
  EXPECT_THAT(journal, ElementsAre("A", "C", "D"));

  journal.clear();
  GlobalEvent::RegisterHandler(a, event);  // registered twice: called twice
  event.InvokeGlobal();
  EXPECT_THAT(journal, ElementsAre("A", "C", "D", "A"));

  journal.clear();
  GlobalEvent::DeregisterHandler(a, event);  // the first occurrence only
  event.InvokeGlobal();
  EXPECT_THAT(journal, ElementsAre("C", "D", "A"));
}

TEST_F(GlobalEventTest, TypedRaisesBoxTheirValueAndARaiseWithNoneCarriesNoArgument) {
  Recorder a("A", journal);
  GlobalEvent::RegisterHandler(a, event);
  event.InvokeGlobal(5);
  event.InvokeGlobal(2.5f);
  event.InvokeGlobal(true);
  event.InvokeGlobal("go");
  event.InvokeGlobal(engine::Value());
  ASSERT_EQ(journal.size(), 5u);
  EXPECT_EQ(journal[0], "A(5)");
  EXPECT_EQ(journal[4], "A");
}

TEST_F(GlobalEventTest, ARaiseNobodyListensToIsReportedOnlyInDebugAndNotOnceAListExists) {
  event.InvokeGlobal();
  EXPECT_EQ(h.logs().Count("Global event with key Started has no registered receivers"), 0u);
  event.debug = true;
  event.InvokeGlobal();
  EXPECT_EQ(h.logs().Count("Global event with key Started has no registered receivers"), 1u);

  Recorder a("A", journal);
  GlobalEvent::RegisterHandler(a, event);
  event.InvokeGlobal();
  GlobalEvent::DeregisterHandler(a, event);
  event.InvokeGlobal();  // an empty list: silent
  EXPECT_EQ(h.logs().Count("Global event with key Started has no registered receivers"), 1u);
  // Each raise with receivers went into the debug record.
  ASSERT_EQ(event.calls.size(), 2u);
  EXPECT_THAT(event.calls[0].name,
              ::testing::MatchesRegex("[0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}:[0-9]{3} Invoke"));
}

TEST_F(GlobalEventTest, LoadingTheEventEmptiesItsList) {
  Recorder a("A", journal);
  GlobalEvent::RegisterHandler(a, event);
  event.OnCreated();
  event.InvokeGlobal();
  EXPECT_TRUE(journal.empty());
}

// Raises look their list up through a table of recent answers: an event that
// goes, and a new one made in its place, must not reach the old receivers.
TEST_F(GlobalEventTest, ANewEventWhereAnOldOneWasStartsWithoutItsReceivers) {
  alignas(GlobalEvent) unsigned char place[sizeof(GlobalEvent)];
  Recorder a("A", journal);
  auto* old = new (place) GlobalEvent("Old", 20);
  old->debug = false;
  GlobalEvent::RegisterHandler(a, *old);
  old->InvokeGlobal();
  old->~GlobalEvent();
  auto* made = new (place) GlobalEvent("New", 21);
  made->debug = true;
  made->InvokeGlobal();
  EXPECT_THAT(journal, ElementsAre("A"));
  EXPECT_EQ(h.logs().Count("Global event with key New has no registered receivers"), 1u);
  made->~GlobalEvent();
}

// A raise keeps the list it found for the next raise in the same world. It
// must follow the current world, never reach into a world that is gone (a
// new world may be made where the old one was), and an event that goes
// before its world must leave nothing behind in that world's registry.
TEST(GlobalEventWorlds, ARaiseReachesTheCurrentWorldsReceiversOnly) {
  std::vector<std::string> journal;
  Recorder a("A", journal), b("B", journal), c("C", journal);
  alignas(engine::HeadlessWorld) unsigned char place[sizeof(engine::HeadlessWorld)];
  auto* first = new (place) engine::HeadlessWorld;
  auto event = std::make_unique<GlobalEvent>("Shared", 40);
  event->debug = false;
  GlobalEvent::RegisterHandler(a, *event);
  event->InvokeGlobal();
  {
    engine::HeadlessWorld second;  // current while it lives
    event->InvokeGlobal();         // nobody listens here
    GlobalEvent::RegisterHandler(b, *event);
    event->InvokeGlobal(int32_t{2});
  }
  event->InvokeGlobal();  // the first world again
  EXPECT_THAT(journal, ElementsAre("A", "B(2)", "A"));

  first->~HeadlessWorld();
  journal.clear();
  auto* again = new (place) engine::HeadlessWorld;  // at the first world's address
  event->InvokeGlobal();
  GlobalEvent::RegisterHandler(c, *event);
  event->InvokeGlobal();
  EXPECT_THAT(journal, ElementsAre("C"));

  // The event goes first, while another world is current, then its worlds.
  {
    engine::HeadlessWorld other;
    event->InvokeGlobal();
    event.reset();
  }
  again->~HeadlessWorld();
}

struct HandlerTest : GlobalEventTest {
  engine::SceneObject& object = h.CreateObject("Panel");
  EventProbe& probe = object.AddComponent<EventProbe>();
};

TEST_F(HandlerTest, BasicHandlerCallsItsCallbacksAndFollowsItsKey) {
  std::vector<std::string> got;
  {
    EventHandlerBasic handler(&event);
    handler.Initialize(object, {[&](const engine::Value& v) { got.push_back(engine::ToString(v)); }});
    EXPECT_EQ(handler.name, "Started");
    event.InvokeGlobal(3);
    event.InvokeGlobal();
    handler.Destroy();
    event.InvokeGlobal(4);
    handler.Initialize(object);  // registered again; going out of scope deregisters it
  }
  event.InvokeGlobal(9);  // no dangling receiver
  EXPECT_THAT(got, ElementsAre("3", "none"));

  EventHandlerBasic keyless;
  keyless.Initialize(object);
  EXPECT_EQ(h.logs().Count("Handler does not have an event key set for object Panel"), 1u);
}

TEST_F(HandlerTest, AdvancedHandlerRunsItsReactionsAndChecksTheArgumentType) {
  EventHandlerAdvanced plain(&event);
  plain.eventHandler.Add(probe, "Ping");
  plain.Initialize(object);
  EventHandlerAdvanced typed(&event);
  typed.parameterType = VariableType::Int;
  typed.eventHandler.AddPassed(probe, "TakeInt", engine::ValueKind::Int);
  typed.Initialize(object);

  event.InvokeGlobal(5);  // the plain handler drops the value
  EXPECT_THAT(probe.calls, ElementsAre("ping", "int 5"));

  probe.calls.clear();
  try {
    event.InvokeGlobal(2.5f);
    FAIL() << "a float given to an Int handler must be refused";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Type mismatch between selected parameter type Int32 and given value type Single");
  }
  EXPECT_THAT(probe.calls, ElementsAre("ping"));

  probe.calls.clear();
  typed.enabled = false;
  event.InvokeGlobal(6);
  EXPECT_THAT(probe.calls, ElementsAre("ping"));

  EventHandlerAdvanced keyless;
  EXPECT_THROW(keyless.Initialize(object), std::invalid_argument);
}

TEST_F(HandlerTest, AgentsReactToGlobalAndLocalRaisesAndMayFollowTheirEnabledState) {
  GlobalEvent other("Other", 8);
  auto& agent = object.AddComponent<EventAgent>();
  (void)agent;
  // An agent made from fields, as authored content makes it: handlers first,
  // then woken.
  engine::SceneObject& holder = h.CreateObject("Holder");
  holder.SetActive(false);
  auto& listening = holder.AddComponent<EventAgent>();
  listening.invokeEventsWhenDisabled = false;
  listening.handlers.emplace_back(&event);
  listening.handlers.back().eventHandler.Add(probe, "Ping");
  holder.SetActive(true);

  event.InvokeGlobal();
  EXPECT_EQ(probe.calls.size(), 1u);
  listening.SetEnabled(false);
  event.InvokeGlobal();
  EXPECT_EQ(probe.calls.size(), 1u);
  listening.SetEnabled(true);
  listening.InvokeEvent(&event);  // local raise
  EXPECT_EQ(probe.calls.size(), 2u);
  listening.debug = true;
  listening.InvokeEvent(&other);
  EXPECT_EQ(h.logs().Count("Event with key Other invoked on Holder but the event does not exist"), 1u);

  // With the default the agent reacts while disabled.
  listening.invokeEventsWhenDisabled = true;
  listening.SetEnabled(false);
  event.InvokeGlobal();
  EXPECT_EQ(probe.calls.size(), 3u);
  h.objects().DestroyImmediate(holder);
  event.InvokeGlobal();
  EXPECT_EQ(probe.calls.size(), 3u);
}

TEST_F(HandlerTest, UpwardRaisesSkipTheirOwnObjectAndReachTheNearestAgentAbove) {
  engine::SceneObject& grandparent = h.CreateObject("Grandparent");
  engine::SceneObject& parent = h.CreateObject("Parent");
  engine::SceneObject& child = h.CreateObject("Child");
  parent.SetParent(&grandparent, false);
  child.SetParent(&parent, false);
  auto& top = grandparent.AddComponent<EventAgent>();
  top.handlers.emplace_back(&event);
  top.handlers.back().eventHandler.Add(probe, "Ping");
  auto& own = child.AddComponent<EventAgent>();
  own.handlers.emplace_back(&event);
  own.handlers.back().eventHandler.Add(probe, "TakeInt");  // never resolved: not reached
  event.InvokeUpwards(&child.transform());
  EXPECT_THAT(probe.calls, ElementsAre("ping"));
  event.InvokeUpwards(&grandparent);  // nothing above
  EXPECT_EQ(probe.calls.size(), 1u);
}

TEST_F(HandlerTest, PropagatorsForwardOnlyTheirFilteredEvents) {
  GlobalEvent other("Other", 8);
  engine::SceneObject& parent = h.CreateObject("Parent");
  parent.SetActive(false);
  auto& top = parent.AddComponent<EventAgent>();
  top.handlers.emplace_back(&event);
  top.handlers.back().eventHandler.Add(probe, "Ping");
  top.handlers.emplace_back(&other);
  top.handlers.back().eventHandler.Add(probe, "Ping");
  engine::SceneObject& child = h.CreateObject("Child");
  child.SetParent(&parent, false);
  auto& propagator = child.AddComponent<EventPropagator>();
  propagator.filter.push_back(&event);
  parent.SetActive(true);
  ASSERT_EQ(propagator.parentHandler.get(), &top);
  propagator.InvokeEvent(&event);
  propagator.InvokeEvent(&other);
  EXPECT_EQ(probe.calls.size(), 1u);

  engine::SceneObject& orphan = h.CreateObject("Orphan");
  orphan.AddComponent<EventPropagator>();
  EXPECT_EQ(h.logs().Count("Orphan could not find a parent handler to propagate events to"), 1u);
}

TEST_F(GlobalEventTest, DelayedRaisesWaitGameTimeAndStayListedForTheirRealTime) {
  Recorder a("A", journal);
  GlobalEvent::RegisterHandler(a, event);
  h.world().time().timeScale = 0.5f;
  event.InvokeGlobalAfter(1.0f);
  ASSERT_EQ(event.invokes.size(), 1u);
  h.StepSeconds(1.1);  // 1.1 s of real time, 0.55 s of game time
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(event.invokes.empty());  // the real-time clean-up ran on the main thread
  h.StepSeconds(1.0);
  EXPECT_THAT(journal, ElementsAre("A"));
  EXPECT_EQ(h.world().Service<RealtimeTimers>().PendingCount(), 0u);
}

}  // namespace
}  // namespace Quillon::Events
