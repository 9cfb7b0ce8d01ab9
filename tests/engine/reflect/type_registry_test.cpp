/*
 * Tests finding types by name, creating objects from them, and reading and writing fields through
 * paths such as "stats.ratio". A name leads to a TypeInfo, a MemberPath is resolved against that
 * type, and the path then reads or writes a Value on an object. Bad paths fail when resolved, with
 * a message, whereas unfit values fail when written and leave the field as it was. The last test
 * ties a path to one object and follows it past that object's destruction.
 */
#include "engine/reflect/type_registry.h"

#include <gtest/gtest.h>

#include "engine/reflect/member_path.h"
#include "engine/reflect/test_types.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {
using testing::Gadget;
using testing::LoudGadget;
using testing::Settings;

const TypeRegistry& Types() { return TypeRegistry::Global(); }

// Meant for names and paths that must exist: both the type found and the resolved path are
// dereferenced. Tests of bad paths call Resolve themselves.
MemberPath PathOn(std::string_view type, std::string_view path) {
  std::string error;
  auto resolved = MemberPath::Resolve(*Types().Find(type), path, &error);
  EXPECT_TRUE(resolved) << error;
  return *resolved;
}

TEST(TypeRegistry, FindsTypesByFullOrUniqueShortName) {
  const TypeInfo* gadget = Types().Find("Gadget");
  ASSERT_NE(gadget, nullptr);
  // The pointers are compared, so the short name, the full name and the C++ type must all lead to
  // the same TypeInfo.
  EXPECT_EQ(gadget, Types().Find("engine::testing::Gadget"));
  EXPECT_EQ(gadget, Types().Find<Gadget>());
  EXPECT_EQ(gadget->category(), TypeCategory::Component);
  EXPECT_EQ(gadget->base(), Types().Find<Component>());
  EXPECT_TRUE(Types().Find<LoudGadget>()->IsA(*gadget));
  EXPECT_EQ(Types().Find<Settings>()->category(), TypeCategory::Asset);
  EXPECT_EQ(Types().Find("Stats")->category(), TypeCategory::Record);

  std::string error;
  EXPECT_EQ(Types().Find("Gizmo", &error), nullptr);
  EXPECT_EQ(error, "unknown type 'Gizmo'");
  // A shared short name finds nothing rather than picking one of the two, and the message lists
  // both full names.
  EXPECT_EQ(Types().Find("Twin", &error), nullptr);
  EXPECT_EQ(error,
            "type name 'Twin' is ambiguous (engine::testing::Twin, engine::testing::other::Twin); use the "
            "full name");
  EXPECT_NE(Types().Find("engine::testing::other::Twin"), nullptr);
}

TEST(TypeRegistry, CreatesConcreteComponentsAndAssetsByName) {
  // The caller owns the new object, which is made here without a world or a scene object to carry
  // it.
  std::unique_ptr<Object> made = Types().Find("LoudGadget")->Create();
  ASSERT_NE(dynamic_cast<LoudGadget*>(made.get()), nullptr);
  EXPECT_NE(dynamic_cast<Settings*>(Types().Find("Settings")->Create().get()), nullptr);
  EXPECT_FALSE(Types().Find("Component")->CanCreate());    // abstract
  EXPECT_FALSE(Types().Find("SceneObject")->CanCreate());  // made by the world
  EXPECT_FALSE(Types().Find("Stats")->CanCreate());        // a record
  // The type comes from the object itself: made is held as an Object, yet LoudGadget is the
  // answer.
  EXPECT_EQ(Types().TypeOf(*made), Types().Find<LoudGadget>());
  EXPECT_EQ(Types().TypeOf(testing::Hidden()), nullptr);
}

// Every value kind goes in through a write by name and comes out unchanged.
TEST(TypeRegistry, WritesAndReadsEveryValueKindByName) {
  HeadlessWorld h;
  SceneObject& other = h.CreateObject("Other");
  Gadget& peer = other.AddComponent<Gadget>();
  Settings settings;
  AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 2);

  // Many values differ from what the fields start with, such as true for flag or 2 for mood, so a
  // Write that did nothing would be caught when the value is read back.
  const std::vector<std::pair<const char*, Value>> cases = {
      {"flag", Value(true)},
      {"count", Value(int32_t{-7})},
      {"speed", Value(2.5f)},
      {"precise", Value(0.125)},
      {"label", Value("a label long enough to live on the heap")},
      {"v2", Value(Vector2(1, 2))},
      {"v3", Value(Vector3(1, 2, 3))},
      {"v4", Value(Vector4(1, 2, 3, 4))},
      {"i2", Value(Vector2Int(-1, 2))},
      {"i3", Value(Vector3Int(1, -2, 3))},
      {"rotation", Value(Quaternion(0.5f, 0.5f, 0.5f, 0.5f))},
      {"tint", Value(Color{0.1f, 0.2f, 0.3f, 0.4f})},
      {"curve", Value(curve)},
      {"target", Value(&other)},
      {"peer", Value(&peer)},
      {"settings", Value(&settings)},
      {"key", Value(KeyRef{42})},
      {"numbers", Value(ValueArray{Value(int32_t{1}), Value(int32_t{2})})},
      {"targets", Value(ValueArray{Value(&other), Value()})},
      {"mood", Value(int32_t{2})},
      {"stats.best", Value(int32_t{99})},
      {"stats.ratio", Value(0.75f)},  // declared in the base record
      {"stats.rank", Value("gold")},
      {"name", Value("Renamed")},  // declared on Object
      {"enabled", Value(false)},   // declared on Component
  };
  SceneObject& holder = h.CreateObject("Holder");
  // The paths are resolved on LoudGadget, which declares none of these fields itself, so each of
  // them has to be found through a base type.
  LoudGadget& gadget = holder.AddComponent<LoudGadget>();
  for (const auto& [path, value] : cases) {
    SCOPED_TRACE(path);
    MemberPath member = PathOn("LoudGadget", path);
    ASSERT_TRUE(member.Write(gadget, value));
    // A new Value each round, so a Read that left it unset could not pass with the previous
    // result.
    Value out;
    ASSERT_TRUE(member.Read(gadget, out));
    EXPECT_EQ(out, value);
  }
  // Looks at the members directly, since Write and Read could agree with each other and still miss
  // the object. The int 2 has become the enum value Angry.
  EXPECT_EQ(gadget.mood, testing::Mood::Angry);
  EXPECT_EQ(gadget.stats.ratio, 0.75f);
  EXPECT_EQ(gadget.GetName(), "Renamed");
  EXPECT_FALSE(gadget.enabled());
  EXPECT_EQ(gadget.targets.size(), 2u);
  // The empty Value in the array was stored as an empty reference and not dropped, which keeps the
  // size at 2.
  EXPECT_FALSE(gadget.targets[1]);
}

TEST(TypeRegistry, RefusesValuesThatDoNotFitAndReportsBadPaths) {
  HeadlessWorld h;
  SceneObject& holder = h.CreateObject("Holder");
  Gadget& gadget = holder.AddComponent<Gadget>();
  // A known starting value, so the check after the loop can tell that the refused int did not
  // alter it.
  gadget.speed = 3;
  Settings settings;

  // In the numbers row the first item fits and the second does not, so a write that stored items
  // one at a time would leave a 1 behind.
  const std::vector<std::pair<const char*, Value>> misfits = {
      {"speed", Value(int32_t{2})},  // no silent conversion
      {"count", Value(2.0f)},
      {"label", Value(true)},
      {"peer", Value(&holder)},      // a scene object where a Gadget is expected
      {"target", Value(&settings)},  // an asset where a scene object is expected
      {"numbers", Value(ValueArray{Value(int32_t{1}), Value("two")})},
      {"callCount", Value(int32_t{1})},  // read-only
  };
  for (const auto& [path, value] : misfits) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(PathOn("Gadget", path).Write(gadget, value));
  }
  EXPECT_EQ(gadget.speed, 3);
  EXPECT_TRUE(gadget.numbers.empty());  // checked whole before changing

  // The messages name the type where the path broke: "stats.worst" blames RankedStats, not Gadget.
  // The last two rows name real fields that hold no single value.
  const std::vector<std::pair<const char*, const char*>> badPaths = {
      {"sped", "Gadget has no field 'sped'"},
      {"stats.worst", "RankedStats has no field 'worst'"},
      {"speed.x", "field 'speed' of Gadget is not a record"},
      {"stats", "field 'stats' of Gadget is not a value that can be read or written"},
      {"onFire", "field 'onFire' of Gadget is not a value that can be read or written"},
  };
  for (const auto& [path, message] : badPaths) {
    std::string error;
    EXPECT_FALSE(MemberPath::Resolve(*Types().Find<Gadget>(), path, &error));
    EXPECT_EQ(error, message);
  }

  // A path of one type does not read another type's object.
  Value out;
  // The object is a plain Gadget without a volume, so the path has to check the object's type
  // before reading.
  EXPECT_FALSE(PathOn("LoudGadget", "volume").Read(gadget, out));
}

TEST(TypeRegistry, BoundMemberFollowsItsObjectAndEmptiesWhenItDies) {
  HeadlessWorld h;
  SceneObject& holder = h.CreateObject("Holder");
  Gadget& gadget = holder.AddComponent<Gadget>();
  BoundMember speed(gadget, PathOn("Gadget", "speed"));
  ASSERT_TRUE(speed.bound());
  ASSERT_TRUE(speed.Write(Value(4.0f)));
  EXPECT_EQ(gadget.speed, 4.0f);
  Value out;
  ASSERT_TRUE(speed.Read(out));
  EXPECT_EQ(out, Value(4.0f));

  // Binding to an object of the wrong type does not fail loudly; the result is simply unbound.
  EXPECT_FALSE(BoundMember(gadget, PathOn("LoudGadget", "volume")).bound());

  // Destroying the object takes its gadget along, so the reference above must not be used from
  // here on. The BoundMember may be, and answers false to both calls.
  h->objects().DestroyImmediate(holder);
  EXPECT_FALSE(speed.Read(out));
  EXPECT_FALSE(speed.Write(Value(1.0f)));
}

}  // namespace
}  // namespace engine
