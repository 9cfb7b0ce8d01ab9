// Every component, asset and record type of the framework's core, its
// persistence and preference assets is registered with the type registry,
// so that content can author it and reaction lists can call it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/reflect/type_registry.h"

namespace {

struct Expected {
  const char* name;
  engine::TypeCategory category;
  bool creatable;  // authored content can make one (not an abstract base)
};

TEST(RegisteredTypes, EveryCoreTypeIsRegistered) {
  using C = engine::TypeCategory;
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
  };
  const engine::TypeRegistry& registry = engine::TypeRegistry::Global();
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    std::string error;
    const engine::TypeInfo* type = registry.Find(e.name, &error);
    ASSERT_NE(type, nullptr) << error;
    EXPECT_EQ(type->category(), e.category);
    if (e.category != C::Record) {
      EXPECT_EQ(type->CanCreate(), e.creatable);
    }
  }
}

// The registry sees a text-form record with the fields the saves hold, in
// stream order, because both read the same field list.
TEST(RegisteredTypes, TextFormRecordsHaveTheirStreamFields) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"Quillon::KeyField", {"name", "guid", "keyID"}},
      {"Quillon::Serialization::Float4", {"x", "y", "z", "w", "storedType"}},
      {"Quillon::Serialization::KeyframeSerializable", {"inTangent", "outTangent", "time", "value"}},
      {"Quillon::Serialization::AnimationCurveSerializable", {"frames", "postWrapMode", "preWrapMode"}},
  };
  for (const auto& [name, fields] : cases) {
    SCOPED_TRACE(name);
    const engine::TypeInfo* type = engine::TypeRegistry::Global().Find(name);
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const auto& field : type->fields()) names.push_back(field->name);
    EXPECT_EQ(names, fields);
  }
}

}  // namespace
