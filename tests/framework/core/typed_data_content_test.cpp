// Entities, data dictionaries and their typed values authored as JSON
// documents: every supported kind of value, references (a placement node
// among them), the after-load step, and the errors a bad value gives.
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/reflect/type_builder.h"
#include "engine/testing/headless_world.h"
#include "framework/core/data_dictionary.h"
#include "framework/core/entity.h"
#include "framework/core/key.h"
#include "framework/core/template_connection.h"

// A component that points at a placement node.
struct PlacementAim : engine::ComponentOf<PlacementAim> {
  // Authored content fills this with a path such as "Hand/Grip", and the reference then yields
  // that child's Transform.
  engine::Ref<engine::Transform> target;
};
// Makes the component and its field known under the names the JSON uses. The struct stands outside
// the namespace, so documents write the type as plain PlacementAim.
REFLECT_TYPE(PlacementAim, engine::Component) { type.Field("target", &PlacementAim::target); }

namespace Quillon {
namespace {

// Gives each test its own world and a library that loads into it. The world is declared first
// because the library is built from it, and members are destroyed in reverse, so the library goes
// before its world.
class TypedDataContent : public ::testing::Test {
 protected:
  // Takes sources as pairs of file name and JSON text, loaded together in one call, and returns
  // the errors; an empty list means that every document loaded.
  std::vector<engine::ContentError> Load(std::vector<engine::ContentSource> sources) {
    return library.Load(std::move(sources));
  }
  engine::HeadlessWorld h;
  engine::ContentLibrary library{h.world()};
};

// Loads a template and two entities in one batch, then reads each value back by key with the C++
// type that fits it. The runner refers to both other documents by name: Base as its parent, Hand
// as an Object value.
TEST_F(TypedDataContent, EntityValuesOfEveryKindLoadThroughTheAfterLoadStep) {
  const auto errors = Load({
      {"hand.json", R"({"kind": "template", "root": {"name": "Hand", "children": [{"name": "Grip"}]}})"},
      {"base.json", R"({"kind": "asset", "type": "Quillon::Entity", "name": "Base",
          "fields": {"id": 1, "data": [{"key": "speed", "dynamicValue": {"Single": 4.5}}]}})"},
      {"runner.json", R"({"kind": "asset", "type": "Quillon::Entity", "name": "(Red) Runner",
          "fields": {"id": 2, "parent": {"asset": "Base"}, "unlockedByDefault": false,
            "description": "Fast", "data": [
              {"key": "lives", "dynamicValue": {"Int32": 3}},
              {"key": "boss", "dynamicValue": {"Boolean": true}},
              {"key": "title", "dynamicValue": {"String": "Red"}},
              {"key": "offset", "dynamicValue": {"Vector3": [0, 1.5, 0]}},
              {"key": "tint", "dynamicValue": {"Color": [1, 0, 0, 1]}},
              {"key": "turn", "dynamicValue": {"Quaternion": [0, 0, 0, 1]}},
              {"key": "friend", "dynamicValue": {"KeyField": 1}},
              {"key": "hand", "dynamicValue": {"Object": {"template": "Hand"}}},
              {"key": "lives", "dynamicValue": {"Int32": 9}}]}})"},
  });
  // The message is evaluated only when the assertion fails, which is when errors[0] exists.
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  auto* runner = library.assets().Find<Entity>("(Red) Runner");
  auto* base = library.assets().Find<Entity>("Base");
  ASSERT_TRUE(runner && base);
  EXPECT_EQ(runner->parent.get(), base);
  EXPECT_FALSE(runner->unlockedByDefault);
  EXPECT_EQ(runner->description, "Fast");
  EXPECT_EQ(runner->GetData<int32_t>("lives", 0), 3) << "the first of a repeated key wins";
  EXPECT_TRUE(runner->GetData<bool>("boss", false));
  EXPECT_EQ(runner->GetData<std::string>("title", ""), "Red");
  EXPECT_EQ(runner->GetData<engine::Vector3>("offset", {}), (engine::Vector3{0, 1.5f, 0}));
  EXPECT_EQ(runner->GetData<engine::Color>("tint", {}), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(runner->GetDataType("turn"), "Quaternion");
  Key* keys[] = {base, runner};
  // The friend value holds just the number 1, which is the id of Base. It can be turned into a key
  // once both entities are in the registry, so this must come before the Key* read below.
  Key::InitializeKeys(keys);
  EXPECT_EQ(runner->GetData<Key*>("friend", nullptr), base) << "a key field reads as its registered key";
  EXPECT_EQ(runner->GetData<engine::SceneObject*>("hand", nullptr), library.FindTemplate("Hand"));
  // The runner has no speed of its own; the 4.5 is stored in Base, its parent.
  EXPECT_EQ(runner->GetDataFromParent<float>("speed", 0), 4.5f);
}

TEST_F(TypedDataContent, PlacementNodesAreValuesAndReferencesToo) {
  const auto errors = Load({{"hand.json", R"({"kind": "template", "root": {"name": "Hand",
      "components": [{"type": "PlacementAim", "fields": {"target": {"path": "Hand/Grip"}}}],
      "children": [{"name": "Grip"}]}})"}});
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  engine::SceneObject& hand = *library.FindTemplate("Hand");
  engine::Transform& grip = hand.GetChild(0).transform();
  EXPECT_EQ(hand.GetComponent<PlacementAim>()->target.get(), &grip)
      << "a path names the object's placement node";

  // The stored type name follows from the pointer type handed in.
  DynamicValue value = DynamicValue::Of(&grip);
  EXPECT_EQ(value.storedType, "Transform");
  EXPECT_EQ(Unbox<engine::Transform*>(value.Value()).value_or(nullptr), &grip);

  // In a copy, a reference to a placement node inside the original points
  // at the copy's.
  engine::SceneObject& copy = h->objects().Instantiate(hand);
  EXPECT_EQ(copy.GetComponent<PlacementAim>()->target.get(), &copy.GetChild(0).transform());
  // Ends the life of the node behind grip, so that reference must not be used from here on. The
  // value made from it is still readable and gives null, and the copy keeps its own child.
  h->objects().DestroyImmediate(hand.GetChild(0));
  EXPECT_EQ(Unbox<engine::Transform*>(value.Value()).value_or(nullptr), nullptr)
      << "a destroyed placement node reads as none";
}

// All three entries are written with the key a. The first keeps it, the second becomes a1, and the
// third, for which a and a1 are both taken, becomes a11.
TEST_F(TypedDataContent, DictionaryKeysAreMadeUnique) {
  const auto errors = Load({{"dict.json", R"({"kind": "asset", "type": "Quillon::DataDictionary",
      "name": "Settings", "fields": {"id": 5, "data": [
        {"key": "a", "value": {"Int32": 1}}, {"key": "a", "value": {"Int32": 2}},
        {"key": "a", "value": {"Single": 3.5}}]}})"}});
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  auto* dict = library.assets().Find<DataDictionary>("Settings");
  ASSERT_NE(dict, nullptr);
  EXPECT_EQ(dict->Keys(), (std::vector<std::string>{"a", "a1", "a11"}));
  // The renamed entry keeps its value: 3.5 was the third in the document.
  EXPECT_EQ(dict->Get<float>("a11", 0), 3.5f);
}

TEST_F(TypedDataContent, BadValuesFailTheirDocumentAtTheField) {
  struct Case {
    const char* data;
    // The beginning of the expected message, not necessarily the whole: the base64 case stops at
    // the colon, before the detail of what went wrong.
    const char* error;
  } cases[] = {
      {R"([{"key": "k", "dynamicValue": {"Single": "fast"}}])",
       "e.json: fields.data[0].dynamicValue.Single: field 'Single' of DynamicValue expects a finite "
       "32-bit float, got \"fast\""},
      {R"([{"key": "k", "dynamicValue": {"Decimal": 1}}])",
       "e.json: fields.data[0].dynamicValue.Decimal: DynamicValue has no field 'Decimal'"},
      {R"([{"key": "k", "dynamicValue": {"storedType": "Int32", "storedValue": "not base64!"}}])",
       "e.json: fields.data: a value cannot be read: "},
  };
  // Each case loads the same asset name and id, so each gets a fresh world and library; nothing
  // from one case can then influence the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    engine::HeadlessWorld world;
    engine::ContentLibrary fresh{world.world()};
    const auto errors = fresh.Load({{"e.json", std::string(R"({"kind": "asset", "type": "Quillon::Entity",
        "name": "E", "fields": {"id": 9, "data": )") +
                                                   c.data + "}}"}});
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(errors[0].ToString().rfind(c.error, 0), 0u) << errors[0].ToString();
    EXPECT_EQ(fresh.assets().Find("E"), nullptr) << "nothing of a failed document stays";
  }
}

}  // namespace
}  // namespace Quillon
