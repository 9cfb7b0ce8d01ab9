// The object stream layout: what the writer puts down (byte for byte where
// .NET writes the same types), what the reader accepts, and round trips.
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/persistence/base64.h"
#include "framework/persistence/nrbf_parser.h"
#include "framework/persistence/nrbf_reader.h"
#include "framework/persistence/nrbf_writer.h"
#include "framework/persistence/serialize.h"
#include "framework/values/serialize_errors.h"
#include "tests/framework/persistence/stream_bytes.h"
#include "tests/framework/persistence/value_equality.h"

namespace Quillon::Serialization {
namespace {

using testing::SameValue;
using testing::StreamBytes;

// What .NET's BinaryFormatter writes for new List<int> { 3, 5 }.
constexpr const char* kDotNetIntList =
    "AAEAAAD/////"
    "AQAAAAAAAAAEAQAAAH5TeXN0ZW0uQ29sbGVjdGlvbnMuR2VuZXJpYy5MaXN0YDFbW1N5c3RlbS5JbnQzMiwgbXNjb3JsaWIsIFZl"
    "cnNpb249NC4wLjAuMCwgQ3VsdHVyZT1uZXV0cmFsLCBQdWJsaWNLZXlUb2tlbj1iNzdhNWM1NjE5MzRlMDg5XV0DAAAABl9pdGVtcwVf"
    "c2l6ZQhf"
    "dmVyc2lvbgcAAAgICAkCAAAAAgAAAAIAAAAPAgAAAAQAAAAIAwAAAAUAAAAAAAAAAAAAAAs=";

const std::string kStringListName =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

TEST(ObjectStreamTest, IntListIsByteForByteWhatDotNetWrites) {
  EXPECT_EQ(Serialize::SerializeObject(std::vector<int32_t>{3, 5}), kDotNetIntList);
  Value read = Serialize::DeserializeObject(kDotNetIntList, ValueType::IntList);
  EXPECT_TRUE(SameValue(read, std::vector<int32_t>{3, 5}));
}

// Boxed primitives are a system class with one member m_value; a string is
// a single string record; a string list holds its strings in place, refers
// back to a repeated one, and ends its unused capacity with one null run.
TEST(ObjectStreamTest, SystemTypesUseTheSystemLayout) {
  auto boxed = [](std::string_view type, uint8_t code, std::initializer_list<uint8_t> value) {
    return StreamBytes()
        .Header()
        .U8(4)
        .I32(1)
        .Str(type)
        .I32(1)
        .Str("m_value")
        .U8(0)
        .U8(code)
        .U8s(value)
        .End()
        .bytes;
  };
  struct Case {
    const char* name;
    Value value;
    std::vector<uint8_t> expected;
  };
  const std::vector<Case> cases = {
      {"int", int32_t{5}, boxed("System.Int32", 8, {5, 0, 0, 0})},
      {"negative int", int32_t{-2}, boxed("System.Int32", 8, {0xFE, 0xFF, 0xFF, 0xFF})},
      {"bool", true, boxed("System.Boolean", 1, {1})},
      {"float", 1.5f, boxed("System.Single", 11, {0, 0, 0xC0, 0x3F})},
      {"double", -2.0, boxed("System.Double", 6, {0, 0, 0, 0, 0, 0, 0, 0xC0})},
      {"string", std::string("hi"), StreamBytes().Header().U8(6).I32(1).Str("hi").End().bytes},
      {"string list", std::vector<std::string>{"a", "b", "a"},
       StreamBytes()
           .Header()
           .U8(4)
           .I32(1)
           .Str(kStringListName)
           .I32(3)
           .Str("_items")
           .Str("_size")
           .Str("_version")
           .U8s({6, 0, 0})
           .U8s({8, 8})
           .U8(9)
           .I32(2)
           .I32(3)
           .I32(3)  // _items -> object 2, _size 3, _version 3
           .U8(17)
           .I32(2)
           .I32(4)  // the string array, capacity 4
           .U8(6)
           .I32(3)
           .Str("a")
           .U8(6)
           .I32(4)
           .Str("b")
           .U8(9)
           .I32(3)
           .U8(10)  // the one unused slot
           .End()
           .bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteObjectStream(c.value), c.expected);
    EXPECT_TRUE(SameValue(ReadObjectStream(c.expected), c.value));
  }
  EXPECT_EQ(Serialize::SerializeObject(int32_t{5}),
            "AAEAAAD/////AQAAAAAAAAAEAQAAAAxTeXN0ZW0uSW50MzIBAAAAB21fdmFsdWUACAUAAAAL");
}

// A list built by Adds: capacity 0, then 4, doubling; one version per Add.
TEST(ObjectStreamTest, ListCapacityAndVersionFollowDotNetGrowth) {
  const std::vector<std::pair<int32_t, int32_t>> sizeToCapacity = {
      {0, 0}, {1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {17, 32}, {100, 128}, {1000, 1024}};
  for (auto [size, capacity] : sizeToCapacity) {
    SCOPED_TRACE(size);
    Nrbf::Graph graph =
        ParseObjectStream(WriteObjectStream(std::vector<int32_t>(static_cast<size_t>(size), 7)));
    const auto& list = std::get<Nrbf::ClassObject>(*graph.Find(graph.rootId));
    ASSERT_EQ(list.info->memberNames, (std::vector<std::string>{"_items", "_size", "_version"}));
    const auto& items = std::get<Nrbf::ArrayObject>(*graph.Find(static_cast<int32_t>(list.members[0].data)));
    EXPECT_EQ(items.count, capacity);
    EXPECT_EQ(static_cast<int32_t>(list.members[1].data), size);
    EXPECT_EQ(static_cast<int32_t>(list.members[2].data), size);
  }
}

TEST(ObjectStreamTest, EveryTypeRoundTripsWithAndWithoutCompression) {
  engine::AnimationCurve curve({{0, 1, 0.5f, -0.5f}, {2, 3, 1, 1}});
  curve.preWrapMode = engine::WrapMode::Loop;
  curve.postWrapMode = engine::WrapMode::PingPong;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Value value;
    ValueType type;
  };
  const std::vector<Case> cases = {
      {"false", false, ValueType::Bool},
      {"int min", std::numeric_limits<int32_t>::min(), ValueType::Int},
      {"float nan", nan, ValueType::Float},
      {"float -0", -0.0f, ValueType::Float},
      {"double", 1e300, ValueType::Double},
      {"empty string", std::string(), ValueType::String},
      {"utf-8 and long string", std::string(300, 'x') + "\xc3\xa9\xe2\x82\xac", ValueType::String},
      {"bool list", std::vector<bool>{true, false, true, true, false}, ValueType::BoolList},
      {"empty int list", std::vector<int32_t>{}, ValueType::IntList},
      {"float list", std::vector<float>{0.25f, -inf, nan, 3}, ValueType::FloatList},
      {"string list with repeats", std::vector<std::string>{"", "b", "", "b"}, ValueType::StringList},
      {"key field", KeyField{"Ice", "0a1b", 42}, ValueType::KeyField},
      {"key field list",
       std::vector<KeyField>{{"", "", 1}, {"Fire", "g2", 2}, {"", "", 1}, {"Ice", "", -7}, {"x", "y", 9}},
       ValueType::KeyFieldList},
      {"empty key field list", std::vector<KeyField>{}, ValueType::KeyFieldList},
      {"vector2", engine::Vector2(1, -2), ValueType::Vector2},
      {"vector3", engine::Vector3(1, 2, 3), ValueType::Vector3},
      {"vector4", engine::Vector4(1, 2, 3, 4), ValueType::Vector4},
      {"quaternion", engine::Quaternion(4, 1, 2, 3), ValueType::Quaternion},
      {"vector2int", engine::Vector2Int(-1, 5), ValueType::Vector2Int},
      {"vector3int", engine::Vector3Int(7, 8, -9), ValueType::Vector3Int},
      {"color", engine::Color{0.1f, 0.2f, 0.3f, 0.4f}, ValueType::Color},
      {"animation curve", curve, ValueType::AnimationCurve},
      {"empty animation curve", engine::AnimationCurve(), ValueType::AnimationCurve},
      {"keyframe", engine::Keyframe{1, 2, 3, 4}, ValueType::Keyframe},
      {"record", Float4{1, 2, 3, 4, "Vector4"}, ValueType::Float4},
      {"curve record", AnimationCurveSerializable{{{1, 2, 3, 4}, {5, 6, 7, 8}}, 2, 4},
       ValueType::AnimationCurveSerializable},
  };
  for (const Case& c : cases) {
    for (bool compressed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (compressed ? " (gzip)" : ""));
      std::string text = Serialize::SerializeObject(c.value, compressed);
      EXPECT_TRUE(SameValue(Serialize::DeserializeObject(text, c.type, compressed), c.value));
    }
  }
}

// Layouts .NET writes that our writer does not: member types left out,
// primitives as typed values, a library record in the middle of a value, a
// null string field, a string shared by reference, an object defined after
// the reference to it.
TEST(ObjectStreamTest, ReadsDotNetLayoutsOurWriterDoesNotUse) {
  const std::string listName =
      "System.Collections.Generic.List`1[[Quillon.KeyField, Quillon, Version=2.0.0.0, Culture=neutral, "
      "PublicKeyToken=null]]";
  std::vector<uint8_t> bytes =
      StreamBytes()
          .Header()
          .U8(2)
          .I32(1)
          .Str(listName)
          .I32(3)
          .Str("_items")
          .Str("_size")
          .Str("_version")  // no member types
          .U8(9)
          .I32(2)
          .U8(8)
          .U8(8)
          .I32(2)  // _size as a typed Int32
          .U8(8)
          .U8(8)
          .I32(9)
          .U8(16)
          .I32(2)
          .I32(3)  // the items as an object array
          .U8(12)
          .I32(20)
          .Str("Quillon, Version=2.0.0.0")  // library record just before its first use
          .U8(3)
          .I32(3)
          .Str("Quillon.KeyField")
          .I32(3)
          .Str("keyID")
          .Str("name")
          .Str("guid")
          .I32(20)
          .U8(8)
          .U8(8)
          .I32(11)
          .U8(6)
          .I32(4)
          .Str("Crystal")
          .U8(10)  // guid: null
          .U8(9)
          .I32(5)  // the second field is defined later on
          .U8(10)
          .U8(1)
          .I32(5)
          .I32(3)  // same class as object 3
          .U8(8)
          .U8(8)
          .I32(12)
          .U8(9)
          .I32(4)  // name shared with the first
          .U8(6)
          .I32(6)
          .Str("g")
          .End()
          .bytes;
  Value read = ReadObjectStream(bytes);
  EXPECT_TRUE(SameValue(read, std::vector<KeyField>{{"Crystal", "", 11}, {"Crystal", "g", 12}}));
}

// The id each string of a written stream was given, by its text.
std::map<std::string, int32_t> StringIds(const Value& value) {
  Nrbf::Graph graph = ParseObjectStream(WriteObjectStream(value));
  std::map<std::string, int32_t> ids;
  for (const auto& [id, position] : graph.index)
    if (const auto* s = std::get_if<Nrbf::StringObject>(&graph.objects[position])) ids[s->value] = id;
  return ids;
}

// .NET's writer spends an id on every look-up of an object, also on one that
// finds a string written before, except when it is the one looked up last.
TEST(ObjectStreamTest, ObjectIdsAreNumberedAsDotNetNumbersThem) {
  struct Case {
    const char* name;
    Value value;
    std::map<std::string, int32_t> ids;
  };
  const std::vector<Case> cases = {
      // list 1, array 2, "a" 3, "b" 4, the second "a" spends 5
      {"repeat of an earlier string",
       std::vector<std::string>{"a", "b", "a", "c"},
       {{"a", 3}, {"b", 4}, {"c", 6}}},
      {"repeat of the string just before", std::vector<std::string>{"a", "a", "b"}, {{"a", 3}, {"b", 4}}},
      // list 1, library 2, array 3, key fields 4 to 6; each repeated empty guid spends one
      {"key fields sharing a guid",
       std::vector<KeyField>{{"x", "", 1}, {"y", "", 2}, {"z", "", 3}},
       {{"x", 7}, {"", 8}, {"y", 9}, {"z", 11}}},
      {"name and guid alike", std::vector<KeyField>{{"p", "p", 1}, {"q", "q", 2}}, {{"p", 6}, {"q", 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StringIds(c.value), c.ids);
  }
}

TEST(ObjectStreamTest, WritingNoneOrAnUnconvertedEngineValueIsRefused) {
  EXPECT_THROW(WriteObjectStream(std::monostate{}), NotSupportedException);
  EXPECT_THROW(WriteObjectStream(engine::Vector3(1, 2, 3)), NotSupportedException);
  EXPECT_THROW(Serialize::SerializeObject(std::monostate{}), NotSupportedException);
}

}  // namespace
}  // namespace Quillon::Serialization
