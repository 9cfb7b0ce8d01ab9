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
  };
  const engine::TypeRegistry& registry = engine::TypeRegistry::Global();
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    std::string error;
    const engine::TypeInfo* type = registry.Find(e.name, &error);
    ASSERT_NE(type, nullptr) << error;
    EXPECT_EQ(type->category(), e.category);
    if (e.category != C::Record) EXPECT_EQ(type->CanCreate(), e.creatable);
  }
}

}  // namespace
