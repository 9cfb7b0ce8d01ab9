// The event assets that replace the raise step: counters, timelines and
// event machines.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"
#include "framework/core/application_manager.h"
#include "framework/events/counter_event.h"
#include "framework/events/event_handlers.h"
#include "framework/events/event_machine.h"
#include "framework/events/event_timeline.h"

namespace Quillon::Events {
namespace {
using ::testing::ElementsAre;

// Common ground for the event tests: a world, an object that owns the handlers, and a journal of
// what was heard, in order.
struct DerivedEventsTest : ::testing::Test {
  engine::HeadlessWorld h;
  engine::SceneObject& owner = h.CreateObject("Listener");
  std::vector<std::string> heard;
  // Held by pointer so that a handler stays at one address while the vector grows.
  std::vector<std::unique_ptr<EventHandlerBasic>> handlers;

  DerivedEventsTest() { ApplicationManager::Instance(); }

  // Makes each raise of the event add a line to heard: the name alone for a raise without
  // argument, or the name and the value, as in "A 7".
  void Listen(GlobalEvent& event) {
    event.debug = false;
    auto& handler = handlers.emplace_back(std::make_unique<EventHandlerBasic>(&event));
    handler->Initialize(owner, {[this, &event](const engine::Value& v) {
                          heard.push_back(event.Name() + (v.IsNone() ? "" : " " + engine::ToString(v)));
                        }});
  }
};

TEST_F(DerivedEventsTest, CountersRaiseOnTheNthIncrementWithOrWithoutReset) {
  CounterEvent resetting("Third", 1), lasting("Lasting", 2);
  // Both counters complete at 3; they differ only in what happens after that.
  resetting.eventCount = lasting.eventCount = 3;
  resetting.resetOnComplete = true;
  Listen(resetting);
  Listen(lasting);
  std::vector<int> resettingRaises, lastingRaises;
  for (int i = 1; i <= 9; ++i) {
    // Emptied on each pass, so a name found below was raised by increment number i.
    heard.clear();
    resetting.Increment();
    lasting.Increment();
    if (std::count(heard.begin(), heard.end(), "Third")) resettingRaises.push_back(i);
    if (std::count(heard.begin(), heard.end(), "Lasting")) lastingRaises.push_back(i);
  }
  EXPECT_THAT(resettingRaises, ElementsAre(3, 6, 9));
  // Without a reset the count stays at or above 3, so the third increment and each one after it
  // raise.
  EXPECT_THAT(lastingRaises, ElementsAre(3, 4, 5, 6, 7, 8, 9));

  heard.clear();
  lasting.ResetAll();  // an event count of 0: the next increment raises
  EXPECT_EQ(lasting.TriggerCount, 0);
  lasting.IncrementDelayed(1);
  // 0.9 s is short of the 1 s delay; the 0.2 s that follow bring the total to 1.1 s.
  h.StepSeconds(0.9);
  EXPECT_TRUE(heard.empty());
  h.StepSeconds(0.2);
  EXPECT_THAT(heard, ElementsAre("Lasting"));
}

// A timeline that raises A at 0 s, B at 1 s and C at 2 s, and locks itself while it runs.
struct TimelineTest : DerivedEventsTest {
  GlobalEvent a{"A", 11}, b{"B", 12}, c{"C", 13};
  EventTimeline timeline{"Intro", 10};

  TimelineTest() {
    Listen(a);
    Listen(b);
    Listen(c);
    Listen(timeline);  // never called by the timeline's own raise
    timeline.lockWhenCalled = true;
    // Spelling out the pair in the first entry settles the element type for the two braced entries
    // after it.
    for (auto [event, time] : {std::pair{&a, 0.0f}, {&b, 1.0f}, {&c, 2.0f}}) {
      EventTimeline::EventPlayer player;
      player.globalEvent = event;
      player.time = time;
      timeline.events.push_back(std::move(player));
    }
  }
};

TEST_F(TimelineTest, PlayersRaiseAtTheirTimesAndALockedTimelineIgnoresRaisesUntilTheyPass) {
  int played = 0;
  // Besides raising its event, a player has a signal of its own; this one belongs to C.
  timeline.events[2].OnInvoke.Subscribe([&] { ++played; });
  timeline.InvokeGlobal(7);
  EXPECT_THAT(heard, ElementsAre("A 7"));
  // A was raised at once; the 2 matches the two players with a delay, B and C.
  EXPECT_EQ(timeline.lockCount, 2);
  h.StepSeconds(1.5);
  EXPECT_THAT(heard, ElementsAre("A 7", "B 7"));
  // At 1.5 s C is still to come. Had this raise been accepted, a second A would stand in the list
  // below.
  timeline.InvokeGlobal();  // locked: ignored
  h.StepSeconds(0.6);
  // C comes at 2.1 s and still carries the 7 of the raise that started the run.
  EXPECT_THAT(heard, ElementsAre("A 7", "B 7", "C 7"));
  EXPECT_EQ(played, 1);
  EXPECT_EQ(timeline.lockCount, 0);
  EXPECT_TRUE(timeline.timers.empty());
  EXPECT_TRUE(timeline.routines.empty());
  timeline.InvokeGlobal();  // after about 2 s of real time: accepted
  EXPECT_THAT(heard, ElementsAre("A 7", "B 7", "C 7", "A"));
}

// At half speed 2.2 s of real time are 1.1 s of game time. The 2 s lock has run out although C,
// due at 2 s of game time, has not played, so a new raise is accepted.
TEST_F(TimelineTest, TheLockLastsForRealTimeEvenWhenGameTimeIsSlower) {
  h.world().time().timeScale = 0.5f;
  timeline.InvokeGlobal();
  h.StepSeconds(2.2);  // 1.1 s of game time: only B has played
  EXPECT_THAT(heard, ElementsAre("A", "B"));
  EXPECT_EQ(timeline.lockCount, 0);
  timeline.InvokeGlobal();
  EXPECT_THAT(heard, ElementsAre("A", "B", "A"));
}

TEST_F(TimelineTest, StopCancelsTheRemainingPlayersAndDelayedRaises) {
  timeline.InvokeGlobal();
  // Due at 1.5 s, so it is still waiting when Stop is called at 1.2 s; by then A and B have been
  // heard.
  timeline.InvokeGlobalAfter(1.5f);
  h.StepSeconds(1.2);
  timeline.Stop();
  EXPECT_EQ(timeline.lockCount, 0);
  h.StepSeconds(3);
  EXPECT_THAT(heard, ElementsAre("A", "B"));
  // Stop must also leave no real-time timer behind in the world.
  EXPECT_EQ(h.world().Service<RealtimeTimers>().PendingCount(), 0u);
}

// The entry raises High when the remembered score is greater than 10, and passes the score along.
TEST_F(DerivedEventsTest, MachinesRaiseTheEventsWhoseConditionsHoldOnTheirMemory) {
  GlobalEvent high("High", 21);
  Listen(high);
  EventMachine machine("Machine", 20);
  Listen(machine);
  EventMachine::MachineEvent entry;
  entry.globalEvent = &high;
  entry.passValue = true;
  entry.condition.key = "score";
  entry.condition.mode = ComparisonMode::GreaterThan;
  entry.condition.value = DynamicValue::Of(int32_t{10});
  // Stores a copy, so later changes to entry would not reach the machine.
  machine.machineEvents.push_back(entry);

  machine.InvokeGlobal();  // empty memory: compared as 0
  EXPECT_TRUE(heard.empty());
  machine.SetMemory("score", AnyValue(int32_t{11}));
  machine.InvokeGlobal();
  machine.InvokeGlobal(true);  // the raise's own argument wins over the passed value
  EXPECT_THAT(heard, ElementsAre("High 11", "High true"));

  engine::SceneObject& object = h.CreateObject("Control");
  auto& control = object.AddComponent<EventMachineControl>();
  control.machine = &machine;
  control.key = "flag";
  // Lets the toggles change the memory without raising the machine.
  control.triggerEvent = false;
  // No flag has been stored yet; the first toggle gives true.
  control.ToggleBool();
  EXPECT_EQ(std::get<bool>(machine.GetMemory("flag", "Boolean")), true);
  control.ToggleBool();
  EXPECT_EQ(std::get<bool>(machine.GetMemory("flag", "Boolean")), false);
  control.key = "score";
  control.triggerEvent = true;
  heard.clear();
  control.IncrementInt(-5);  // 6: the condition no longer holds
  EXPECT_TRUE(heard.empty());
  // 6 + 10 = 16, above 10 again, and the change itself raises the machine because triggerEvent is
  // on.
  control.IncrementInt(10);
  EXPECT_THAT(heard, ElementsAre("High 16"));
  machine.OnCreated();  // loading clears the memory
  EXPECT_TRUE(machine.memory.empty());
}

}  // namespace
}  // namespace Quillon::Events
