// Every component, asset and record type of the framework (core, events,
// timing, panels, input, persistence and preference assets) is registered,
// so that content can author it and reaction lists can call it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/state_behaviour.h"
#include "engine/reflect/type_registry.h"

namespace {

// One row of the table: the name to look up, the category the registry must report, and whether it
// may create an instance. A type that changes category or becomes abstract needs its row changed
// too.
struct Expected {
  // Matched as a whole string, so the namespace and, for a nested type, the outer type belong to
  // it.
  const char* name;
  engine::TypeCategory category;
  // Compared for components and assets; in a record's row the value is not looked at.
  bool creatable;  // authored content can make one (not an abstract base)
};

// Looks up each row in the global registry and compares what is found with the row. The check runs
// one way, from table to registry: a registered type that has no row here goes unnoticed, so a new
// type needs a new row to be covered.
TEST(RegisteredTypes, EveryCoreTypeIsRegistered) {
  using C = engine::TypeCategory;
  // An entry with false in the last column must still be found by name; only its creation is ruled
  // out. Quillon::Tag, for example, has to be a known asset type for which CanCreate() answers
  // false.
  const std::vector<Expected> expected = {
      // application plumbing
      {"Quillon::ApplicationManager", C::Component, true},
      {"Quillon::SequenceManager", C::Component, true},
      {"Quillon::Initializer", C::Component, true},
      {"ApplicationPauseEvents", C::Component, true},
      {"Quillon::FastBehaviour", C::Component, false},
      {"Quillon::UpdatingBehaviour", C::Component, false},
      {"Quillon::CacheBehaviour", C::Component, false},
      // keys, tags and identification
      {"Quillon::Key", C::Asset, true},
      {"Quillon::StateKey", C::Asset, false},
      {"Quillon::Tag", C::Asset, false},
      {"Quillon::TemplateConnection", C::Asset, true},
      {"Quillon::Identification", C::Component, true},
      {"Quillon::EntityFilter", C::Asset, true},
      // entities and typed data
      {"Quillon::Entity", C::Asset, true},
      {"Quillon::DataDictionary", C::Asset, true},
      {"Quillon::DataDictionary::Information", C::Record, false},
      {"Quillon::DynamicValue", C::Record, false},
      {"Quillon::DynamicValueData", C::Record, false},
      {"Quillon::Condition", C::Record, false},
      {"Quillon::Criteria", C::Record, false},
      // loading
      {"Quillon::AssetManager", C::Component, true},
      {"Quillon::AssetPacker", C::Component, true},
      // preference assets
      {"Quillon::PreferenceSaveData", C::Asset, true},
      {"Quillon::Utility::PreferenceControl", C::Asset, true},
      {"Quillon::Utility::PreferenceFilter", C::Component, true},
      // records of the text form
      {"Quillon::KeyField", C::Record, false},
      {"Quillon::Serialization::Float4", C::Record, false},
      {"Quillon::Serialization::AnimationCurveSerializable", C::Record, false},
      // events, timing, panels and input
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
    // Adds the type's name to a failure inside this pass of the loop, since the category and
    // creation checks below do not print it themselves.
    SCOPED_TRACE(e.name);
    std::string error;
    const engine::TypeInfo* type = registry.Find(e.name, &error);
    // Ends the whole test at the first name that is not found, because the checks below go through
    // the pointer. Later rows are then not examined, whereas a wrong category or creation flag is
    // reported and the loop goes on.
    ASSERT_NE(type, nullptr) << error;
    EXPECT_EQ(type->category(), e.category);
    // Records are left out of the creation check, so their false in the table states no
    // expectation.
    if (e.category != C::Record) {
      EXPECT_EQ(type->CanCreate(), e.creatable);
    }
  }
  // State behaviours are asked for through a function of their own and so have no row in the table
  // above.
  EXPECT_TRUE(engine::IsStateBehaviourRegistered("AnimationStateEvents"));
}

// The registry sees a text-form record with the fields the saves hold, in
// stream order, because both read the same field list.
TEST(RegisteredTypes, TextFormRecordsHaveTheirStreamFields) {
  // Each case pairs a type with its field names in the order expected. KeyframeSerializable has no
  // row in the table of the first test, so this is where its registration is checked.
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"Quillon::KeyField", {"name", "guid", "keyID"}},
      {"Quillon::Serialization::Float4", {"x", "y", "z", "w", "storedType"}},
      {"Quillon::Serialization::KeyframeSerializable", {"inTangent", "outTangent", "time", "value"}},
      {"Quillon::Serialization::AnimationCurveSerializable", {"frames", "postWrapMode", "preWrapMode"}},
  };
  for (const auto& [name, fields] : cases) {
    SCOPED_TRACE(name);
    const engine::TypeInfo* type = engine::TypeRegistry::Global().Find(name);
    // Stops before the loop below would read the fields through a null pointer.
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const auto& field : type->fields()) names.push_back(field->name);
    // Comparing vectors checks number, spelling and order at once. For KeyField, swapping guid and
    // name would fail, and so would a fourth field.
    EXPECT_EQ(names, fields);
  }
}

}  // namespace
