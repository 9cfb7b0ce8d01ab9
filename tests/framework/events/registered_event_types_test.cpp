// Every component, asset and record type of events, timing, panels and input
// is registered, so that content can author it and reaction lists call it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/state_behaviour.h"
#include "engine/reflect/type_registry.h"

namespace {

// Looks up a fixed table of type names in the global type registry and checks the category of each
// and, for components and assets, whether it can be created. One test walks the table row by row
// and needs no world or objects. A state behaviour is checked at the end through its own query
// instead of a table row.
struct Expected {
  // The name as Find takes it, with its namespaces and, for a nested type, the enclosing type.
  const char* name;
  engine::TypeCategory category;
  // Not compared for records, so false in a record's row states nothing about that type.
  bool creatable;
};

TEST(RegisteredTypes, EveryEventTimingPanelAndInputTypeIsRegistered) {
  using C = engine::TypeCategory;
  // The check runs one way: a listed name must be registered, but a registered type that has no
  // row passes unnoticed. A new type therefore needs a row here to be covered.
  const std::vector<Expected> expected = {
      {"Quillon::Events::GlobalEvent", C::Asset, true},
      {"Quillon::Events::EventHandlerBasic", C::Record, false},
      {"Quillon::Events::EventHandlerAdvanced", C::Record, false},
      {"Quillon::Events::EventAgent", C::Component, true},
      {"Quillon::Events::EventPropagator", C::Component, true},
      {"Quillon::Events::CounterEvent", C::Asset, true},
      {"Quillon::Events::EventTimeline", C::Asset, true},
      {"Quillon::Events::EventTimeline::EventPlayer", C::Record, false},
      {"Quillon::Events::EventMachine", C::Asset, true},
      {"Quillon::Events::EventMachine::MachineEvent", C::Record, false},
      {"Quillon::Events::EventMachineControl", C::Component, true},
      {"Quillon::Events::OverlapEvent", C::Component, true},
      {"Quillon::Events::Activator", C::Component, true},
      {"Quillon::Events::LifecycleEvents", C::Component, true},
      {"Quillon::Events::LifecycleEvent", C::Record, false},
      {"Quillon::Events::MessageReceiver", C::Component, true},
      {"Quillon::Events::MessageBroadcaster", C::Component, true},
      {"Quillon::Events::MessagePacket", C::Asset, true},
      {"Quillon::DisplayBehaviour", C::Component, true},
      {"Quillon::Timing::Timer", C::Asset, true},
      {"Quillon::Timing::Stopwatch", C::Asset, true},
      {"Quillon::Timing::DateTimeTimer", C::Asset, true},
      {"Quillon::Timing::GameTime", C::Asset, true},
      {"Quillon::Timing::TimerEvent", C::Component, true},
      {"Quillon::Timing::TimedObject", C::Component, true},
      {"Quillon::Timing::TimerDisplay", C::Component, true},
      {"Quillon::Timing::TimerSliderDisplay", C::Component, true},
      {"Quillon::Timing::TimeScaleControl", C::Component, true},
      {"Quillon::Dispatcher", C::Component, true},
      {"Quillon::Inputs::InputController", C::Component, true},
      {"Quillon::Inputs::InputBlock", C::Component, true},
      {"Quillon::Inputs::InputHandler", C::Component, true},
      {"Quillon::Inputs::StandardInput", C::Asset, true},
      {"Quillon::Control::UserInput::CrossPlatformUserInput", C::Asset, true},
      {"Quillon::Inputs::ControlInput", C::Record, false},
      {"Quillon::Control::TransformControl", C::Component, false},
  };
  const engine::TypeRegistry& registry = engine::TypeRegistry::Global();
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    std::string error;
    const engine::TypeInfo* type = registry.Find(e.name, &error);
    // Type is dereferenced below, so a missing name ends the whole test and later rows stay
    // unchecked. A wrong category or creatable flag is only recorded, and the loop goes on.
    ASSERT_NE(type, nullptr) << error;
    EXPECT_EQ(type->category(), e.category);
    // TransformControl shows why the flag is separate from registration: its row demands a
    // registered component for which CanCreate is false.
    if (e.category != C::Record) EXPECT_EQ(type->CanCreate(), e.creatable);
  }
  EXPECT_TRUE(engine::IsStateBehaviourRegistered("AnimationStateEvents"));
}

}  // namespace
