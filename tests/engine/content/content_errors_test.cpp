/*
 * Feeds malformed documents to the content library and checks that each is refused with one exact
 * message and leaves nothing behind. A table holds the documents with their messages, and each row
 * runs as a test of its own. Every such test first loads a few good documents into a new world,
 * then loads the bad one into the same library, so a row can refer to the good names or clash with
 * them. Two more tests cover what the table does not: nesting that is too deep, and a name claimed
 * twice within one batch.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/reflect/test_types.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {

// Documents every case may refer to.
const std::vector<ContentSource> kBase = {
    {"base/fast.json", R"({"kind": "asset", "type": "Settings", "name": "Fast", "fields": {"id": 7}})"},
    {"base/plain.json", R"({"kind": "asset", "type": "Settings", "name": "Plain"})"},
    {"base/coin.json", R"({"kind": "template", "root": {"name": "Coin"}})"},
};

// A scene with one object "A" (child "Twin" twice) whose Gadget has the given fields.
std::string GadgetScene(const std::string& fields) {
  // The fields text is pasted in unchecked, so a row can put any JSON value there. Errors inside
  // it are reported under objects[0].components[0].fields, which is why so many messages start
  // that way. The children serve the reference rows: the two called Twin make the path A/Twin
  // ambiguous, and B has no Gadget, so A/B resolves to an object without the wanted component.
  return R"({"kind": "scene", "name": "S", "objects": [{"name": "A", "components": [{"type": "Gadget", "fields": )" +
         fields + R"(}], "children": [{"name": "Twin"}, {"name": "Twin"}, {"name": "B"}]}]})";
}

// Makes the entry the only one in the list, so messages speak of onFire[0] and reaction 0.
std::string GadgetReactions(const std::string& entry) {
  return GadgetScene(R"({"onFire": [)" + entry + "]}");
}

// One row of the table. The text in `what` also becomes the test's name once other characters are
// turned into underscores, so rows must still differ after that: "bad-key" and "bad key" would
// collide.
struct Case {
  const char* what;
  std::string document;
  // Starts with the path inside the document, where there is one. The test puts the file name in
  // front, so it is left out here.
  std::string message;  // path: message
};

// The table is built on the first call and then kept, so the references handed out stay valid.
// GoogleTest needs its size and names before the tests run, and a function gives them without
// depending on the order in which globals are initialised. Messages are compared whole, so
// changing the wording in the library means changing the row here. Rows that expect a name to be
// taken, or an asset to exist, rely on the documents in kBase.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // The document itself.
      {"bad JSON", R"({"kind": "asset", "name": )",
       "invalid JSON: parse error at line 1, column 27: syntax error while parsing value - unexpected end of "
       "input; "
       "expected '[', '{', or a literal"},
      {"duplicate member",
       R"({"kind": "asset", "type": "Settings", "name": "X", "fields": {"speed": 1, "speed": 2}})",
       "fields.speed: member 'speed' appears twice"},
      {"not an object", "[1, 2]", "a document is a JSON object, got [1,2]"},
      {"no kind", R"({"name": "X"})", "the document has no 'kind' (asset, template or scene)"},
      {"unknown kind", R"({"kind": "prefab"})",
       "kind: unknown document kind 'prefab' (asset, template or scene)"},
      {"unknown document member", R"({"kind": "scene", "name": "S", "object": []})",
       "object: a scene document has no member 'object' (it takes kind, name, objects)"},
      {"template without root", R"({"kind": "template"})",
       "root: a template document needs a 'root' object with a 'name'"},
      {"empty name", R"({"kind": "scene", "name": ""})", "name: the name is empty"},
      // Types.
      {"unknown asset type", R"({"kind": "asset", "type": "Setings", "name": "X"})",
       "type: unknown type 'Setings'"},
      {"component as asset", R"({"kind": "asset", "type": "Gadget", "name": "X"})",
       "type: Gadget is not an asset type that can be created"},
      {"unknown component type",
       R"({"kind": "template", "root": {"name": "T", "components": [{"type": "Gizmo"}]}})",
       "root.components[0].type: unknown type 'Gizmo'"},
      {"ambiguous component type",
       R"({"kind": "template", "root": {"name": "T", "components": [{"type": "Twin"}]}})",
       "root.components[0].type: type name 'Twin' is ambiguous (engine::testing::Twin, "
       "engine::testing::other::Twin); use the full name"},
      {"asset as component",
       R"({"kind": "template", "root": {"name": "T", "components": [{"type": "Settings"}]}})",
       "root.components[0].type: Settings is not a component type that can be created"},
      // Objects.
      {"unknown object member", R"({"kind": "template", "root": {"name": "T", "chidren": []}})",
       "root.chidren: an object has no member 'chidren' (it takes name, tag, layer, active, transform, "
       "components, "
       "children)"},
      {"object without name", R"({"kind": "scene", "name": "S", "objects": [{"tag": "x"}]})",
       "objects[0]: an object needs a 'name'"},
      {"unknown layer", R"({"kind": "template", "root": {"name": "T", "layer": "Clouds"}})",
       "root.layer: unknown layer 'Clouds'"},
      {"layer out of range", R"({"kind": "template", "root": {"name": "T", "layer": 40}})",
       "root.layer: the layer is 0 to 31, not 40"},
      {"active not a bool", R"({"kind": "template", "root": {"name": "T", "active": 1}})",
       "root.active: 'active' expects true or false, got 1"},
      {"rotation of two numbers",
       R"({"kind": "template", "root": {"name": "T", "transform": {"rotation": [1, 2]}}})",
       "root.transform.rotation: the rotation expects euler angles [x, y, z] in degrees or a quaternion [x, "
       "y, z, w], "
       "got [1,2]"},
      {"children not an array", R"({"kind": "template", "root": {"name": "T", "children": {}}})",
       "root.children: 'children' expects an array, got an object"},
      // Fields.
      {"unknown field", GadgetScene(R"({"sped": 1})"),
       "objects[0].components[0].fields.sped: Gadget has no field 'sped'"},
      {"unknown asset field", R"({"kind": "asset", "type": "Settings", "name": "X", "fields": {"sped": 1}})",
       "fields.sped: Settings has no field 'sped'"},
      {"unknown record field", GadgetScene(R"({"stats": {"worst": 1}})"),
       "objects[0].components[0].fields.stats.worst: RankedStats has no field 'worst'"},
      {"string for float", GadgetScene(R"({"speed": "fast"})"),
       "objects[0].components[0].fields.speed: field 'speed' of Gadget expects a finite 32-bit float, got "
       "\"fast\""},
      {"fraction for int", GadgetScene(R"({"count": 1.5})"),
       "objects[0].components[0].fields.count: field 'count' of Gadget expects a 32-bit integer, got 1.5"},
      {"int out of range", GadgetScene(R"({"count": 3000000000})"),
       "objects[0].components[0].fields.count: field 'count' of Gadget expects a 32-bit integer, got "
       "3000000000"},
      {"number for bool", GadgetScene(R"({"flag": 1})"),
       "objects[0].components[0].fields.flag: field 'flag' of Gadget expects true or false, got 1"},
      {"short vector", GadgetScene(R"({"v3": [1, 2]})"),
       "objects[0].components[0].fields.v3: field 'v3' of Gadget expects [x, y, z], got [1,2]"},
      {"float in int vector", GadgetScene(R"({"i2": [1, 2.5]})"),
       "objects[0].components[0].fields.i2[1]: field 'i2' of Gadget expects a 32-bit integer, got 2.5"},
      {"bad colour", GadgetScene(R"({"tint": "#12"})"),
       "objects[0].components[0].fields.tint: field 'tint' of Gadget expects a color ([r, g, b], [r, g, b, "
       "a] or "
       "\"#rrggbb\" / \"#rrggbbaa\"), got \"#12\""},
      {"bad wrap mode", GadgetScene(R"({"curve": {"keys": [], "postWrapMode": "Forever"}})"),
       "objects[0].components[0].fields.curve.postWrapMode: field 'curve' of Gadget expects a wrap mode "
       "(Default, "
       "Once, Clamp, Loop, PingPong or ClampForever), got \"Forever\""},
      {"two keys at one time",
       GadgetScene(R"({"curve": {"keys": [{"time": 1, "value": 0}, {"time": 1, "value": 2}]}})"),
       "objects[0].components[0].fields.curve.keys[1].time: field 'curve' of Gadget: two keys at time 1"},
      {"array item of wrong kind", GadgetScene(R"({"numbers": [1, "two"]})"),
       "objects[0].components[0].fields.numbers[1]: field 'numbers' of Gadget expects a 32-bit integer, got "
       "\"two\""},
      {"read-only field", GadgetScene(R"({"callCount": 3})"),
       "objects[0].components[0].fields.callCount: field 'callCount' of Gadget is read-only"},
      {"record list not an array", GadgetScene(R"({"history": {"best": 1}})"),
       "objects[0].components[0].fields.history: field 'history' of Gadget expects an array of Stats, got an "
       "object"},
      // References.
      {"no object at path", GadgetScene(R"({"target": {"path": "A/C"}})"),
       "objects[0].components[0].fields.target.path: field 'target' of Gadget: no object at path 'A/C' in "
       "this "
       "document"},
      {"ambiguous path", GadgetScene(R"({"target": {"path": "A/Twin"}})"),
       "objects[0].components[0].fields.target.path: field 'target' of Gadget: path 'A/Twin' is ambiguous: 2 "
       "objects have it"},
      {"no such template", GadgetScene(R"({"target": {"template": "Coins"}})"),
       "objects[0].components[0].fields.target.template: field 'target' of Gadget: no template named "
       "'Coins'"},
      {"no such asset", GadgetScene(R"({"settings": {"asset": "Slow"}})"),
       "objects[0].components[0].fields.settings.asset: field 'settings' of Gadget: no asset named 'Slow'"},
      {"no such key", GadgetScene(R"({"key": 8})"),
       "objects[0].components[0].fields.key: field 'key' of Gadget: no asset with key id 8"},
      {"asset without key id", GadgetScene(R"({"key": {"asset": "Plain"}})"),
       "objects[0].components[0].fields.key.asset: field 'key' of Gadget: asset 'Plain' has no key id"},
      {"component missing on object", GadgetScene(R"({"peer": {"path": "A/B"}})"),
       "objects[0].components[0].fields.peer: field 'peer' of Gadget: object 'A/B' has no component "
       "engine::testing::Gadget"},
      {"object where asset expected", GadgetScene(R"({"settings": {"path": "A"}})"),
       "objects[0].components[0].fields.settings: field 'settings' of Gadget takes a reference to "
       "engine::testing::Settings, not 'A' (SceneObject)"},
      {"asset where object expected", GadgetScene(R"({"target": {"asset": "Fast"}})"),
       "objects[0].components[0].fields.target: field 'target' of Gadget takes a reference to "
       "engine::SceneObject, "
       "not 'Fast' (engine::testing::Settings)"},
      {"two reference forms", GadgetScene(R"({"target": {"path": "A", "asset": "Fast"}})"),
       "objects[0].components[0].fields.target: field 'target' of Gadget takes a reference with one of "
       "\"path\", "
       "\"template\", \"asset\" or \"key\""},
      {"plain value for reference", GadgetScene(R"({"target": "A"})"),
       "objects[0].components[0].fields.target: field 'target' of Gadget expects an object, got \"A\""},
      // Reactions.
      {"unknown operation",
       GadgetReactions(R"({"target": {"path": "A", "component": "Gadget"}, "operation": "Fly"})"),
       "objects[0].components[0].fields.onFire[0].operation: reaction 0 of field 'onFire' of Gadget: 'A' "
       "(Gadget) "
       "has no operation 'Fly' taking no argument"},
      {"operation on the object, not the component",
       GadgetReactions(R"({"target": {"path": "A"}, "operation": "Fire"})"),
       "objects[0].components[0].fields.onFire[0].operation: reaction 0 of field 'onFire' of Gadget: 'A' "
       "(SceneObject) has no operation 'Fire' taking no argument"},
      {"fixed argument of the wrong kind",
       GadgetReactions(
           R"({"target": {"path": "A", "component": "Gadget"}, "operation": "Add", "argument": {"float": 1}})"),
       "objects[0].components[0].fields.onFire[0].operation: reaction 0 of field 'onFire' of Gadget: 'A' "
       "(Gadget) "
       "has no operation 'Add' taking float (it has Add(int))"},
      {"reaction without target", GadgetReactions(R"({"target": null, "operation": "Fire"})"),
       "objects[0].components[0].fields.onFire[0].target: reaction 0 of field 'onFire' of Gadget has no "
       "target"},
      {"both argument forms",
       GadgetReactions(
           R"({"target": {"path": "A"}, "operation": "SetActive", "argument": {"bool": true}, "passed": "bool"})"),
       "objects[0].components[0].fields.onFire[0]: reaction 0 of field 'onFire' of Gadget has both a fixed "
       "\"argument\" and a \"passed\" one"},
      {"unknown passed kind",
       GadgetReactions(R"({"target": {"path": "A"}, "operation": "SetActive", "passed": "vector3"})"),
       "objects[0].components[0].fields.onFire[0].passed: reaction 0 of field 'onFire' of Gadget passes "
       "bool, int, "
       "float, string or object, not 'vector3'"},
      {"dangling reaction target", GadgetReactions(R"({"target": {"path": "Nope"}, "operation": "Fire"})"),
       "objects[0].components[0].fields.onFire[0].target.path: the target of reaction 0 of field 'onFire' of "
       "Gadget: "
       "no object at path 'Nope' in this document"},
      // Names.
      {"asset name already loaded", R"({"kind": "asset", "type": "Settings", "name": "Fast"})",
       "name: an asset named 'Fast' is already loaded"},
      {"template name already loaded", R"({"kind": "template", "root": {"name": "Coin"}})",
       "root.name: a template named 'Coin' is already loaded"},
  };
  return cases;
}

// The parameter is an index into Cases(), not the row itself.
class ContentErrors : public ::testing::TestWithParam<size_t> {};

// A failed load must leave the library, the registry and the world as they were after the base
// documents.
TEST_P(ContentErrors, MalformedDocumentGetsOneClearMessageAndLeavesNothing) {
  const Case& c = Cases()[GetParam()];
  // Adds the row's description to any failure below, since the parameter is only a number.
  SCOPED_TRACE(c.what);
  HeadlessWorld h;
  AssetRegistry assets;
  ContentLibrary library(h.world(), assets);
  // Stops here if the base documents do not load, because many rows would then fail with
  // misleading messages. The base adds two assets, Fast and Plain, and one template, Coin.
  ASSERT_TRUE(library.Load(kBase).empty());
  // Counted after the world and the base content exist, so that only objects left over from the
  // bad document can change the number.
  const size_t objects = LiveObjectCount();

  // A second batch for the same library: names from the first batch are already loaded, as the
  // rows under Names expect.
  const std::vector<ContentError> errors = library.Load({{"case.json", c.document}});
  // One mistake must give one message, with no further errors that merely follow from it. It is an
  // ASSERT because the next line reads errors[0].
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].ToString(), "case.json: " + c.message);
  // Still just the two base assets, even when the refused document was an asset with a usable
  // name.
  EXPECT_EQ(assets.size(), 2u);
  EXPECT_EQ(library.TemplateNames(), std::vector<std::string>{"Coin"});
  EXPECT_TRUE(library.SceneNames().empty());
  // Most of the bad scenes are named S. None may be found by name or be listed in the world's
  // build settings.
  EXPECT_EQ(h->scenes().sceneCountInBuildSettings(), 0);
  // Catches objects that were created before the error was found and then not destroyed, such as
  // the parent of a component with a bad field.
  EXPECT_EQ(LiveObjectCount(), objects);
}

// Range leaves out its end, so the indexes run from 0 to the last row, and a row added to the
// table becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Table, ContentErrors, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name = Cases()[info.param].what;
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter name, so "bad JSON" becomes bad_JSON. The cast is needed
                           // because isalnum is undefined for negative char values.
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Documents nested past the limit must end in an ordinary error, with no objects left from the
// levels above it.
TEST(ContentErrorsMore, ObjectsNestedTooDeepAreRefused) {
  HeadlessWorld h;
  AssetRegistry assets;
  ContentLibrary library(h.world(), assets);
  std::string root = R"({"name": "Leaf"})";
  // Builds from the inside out: each round wraps the text so far in one more parent. 300 parents
  // around the leaf make 301 levels, well past the limit of 256.
  for (int i = 0; i < 300; ++i) root = R"({"name": "N", "children": [)" + root + "]}";
  const size_t objects = LiveObjectCount();
  auto errors = library.Load({{"deep.json", R"({"kind": "template", "root": )" + root + "}"}});
  ASSERT_EQ(errors.size(), 1u);
  // Only the wording is matched, so the test does not depend on the path reported for such a deep
  // object.
  EXPECT_THAT(errors[0].message, ::testing::HasSubstr("objects are nested more than 256 deep"));
  EXPECT_EQ(LiveObjectCount(), objects);
}

// Unlike the rows for names already loaded, neither document is known to the library when the
// batch starts, so the clash has to be found within the batch. A scene without an objects member
// is valid, which leaves the shared name as the only mistake.
TEST(ContentErrorsMore, TwoDocumentsOfOneBatchClaimingOneName) {
  HeadlessWorld h;
  AssetRegistry assets;
  ContentLibrary library(h.world(), assets);
  auto errors = library.Load(
      {{"a.json", R"({"kind": "scene", "name": "S"})"}, {"b.json", R"({"kind": "scene", "name": "S"})"}});
  ASSERT_EQ(errors.size(), 1u);
  // The later document gets the error, and the message names the earlier one that holds the name.
  EXPECT_EQ(errors[0].ToString(), "b.json: name: a scene named 'S' is also in a.json");
  // The first document is not dragged down by the clash: its scene loads as usual.
  EXPECT_TRUE(library.HasScene("S"));
}

}  // namespace
}  // namespace engine
