// Serialize: the text form in the preference store, the special engine
// types, and the retry path for streams that cannot be read.
#include "framework/persistence/serialize.h"

#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/storage/memory_preference_store.h"
#include "engine/testing/headless_world.h"
#include "framework/persistence/base64.h"
#include "framework/persistence/persistent_data.h"
#include "framework/values/serialize_errors.h"
#include "tests/framework/persistence/value_equality.h"

namespace Quillon::Serialization {
namespace {

using testing::SameValue;

// Wraps raw bytes in the base64 form that DeserializeObject takes, so that handwritten content
// gets past the decoding and reaches the stream and XML readers.
std::string TextOf(std::string_view raw) {
  return Base64Encode(std::span(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
}

// A world of its own, with an in-memory preference store, for each test.
class SerializeStoreTest : public ::testing::Test {
 protected:
  engine::HeadlessWorld world;
  // Must stay declared after `world`: members are initialised in declaration order, and this
  // reference is taken from the world's store.
  engine::PreferenceStore& store = world->prefs();
};

TEST_F(SerializeStoreTest, SavedListLoadsBackFromTheStore) {
  // Save returns the very text it put into the store, which lets a caller use it without a second
  // read.
  std::string text = Serialize::Save("Queue", std::vector<int32_t>{3, 5});
  EXPECT_EQ(store.GetString("Queue"), text);
  EXPECT_TRUE(SameValue(Serialize::Load("Queue", ValueType::IntList), std::vector<int32_t>{3, 5}));

  // The fields are name, guid and key ID, in that order.
  std::vector<KeyField> deck = {{"Bird", "a1", 4}, {"Frog", "b2", 9}};
  Serialize::Save("LootBoxItemsBasic", deck);
  EXPECT_TRUE(SameValue(Serialize::Load("LootBoxItemsBasic", ValueType::KeyFieldList), deck));
}

// All of these loads answer monostate, but only a key that does not exist is logged as an error.
// An empty tag and a key that holds empty text are silent.
TEST_F(SerializeStoreTest, LoadOfMissingOrEmptyTagAnswersNone) {
  engine::LogCapture log(false);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Serialize::Load("", ValueType::IntList)));
  EXPECT_TRUE(log.Lines().empty());

  EXPECT_TRUE(std::holds_alternative<std::monostate>(Serialize::Load("Never", ValueType::IntList)));
  EXPECT_EQ(log.Messages(engine::LogLevel::Error),
            std::vector<std::string>{
                "Prefs tag Never does not exist, you must make sure it exists before trying to "
                "deserialize an object"});

  store.SetString("Blank", "");
  log.Clear();
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Serialize::Load("Blank", ValueType::IntList)));
  EXPECT_TRUE(log.Lines().empty());

  Serialize::Save("Gone", std::vector<int32_t>{1});
  // Clear removes the key itself instead of blanking it, so the next Load takes the path for a
  // missing key and logs, unlike "Blank" above.
  Serialize::Clear("Gone");
  EXPECT_FALSE(store.HasKey("Gone"));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Serialize::Load("Gone", ValueType::IntList)));
  EXPECT_EQ(
      log.Count("Prefs tag Gone does not exist, you must make sure it exists before trying to deserialize an "
                "object"),
      1u);
}

TEST_F(SerializeStoreTest, CorruptStoredTextIsAnErrorAndIsKept) {
  std::string good = Serialize::SerializeObject(std::vector<int32_t>{3, 5});
  // Eight characters are two whole base64 groups. What is left still decodes, so the damage is
  // found by the stream reader and not by the decoder.
  std::string cut = good.substr(0, good.size() - 8);
  store.SetString("Queue", cut);
  engine::LogCapture log(false);
  EXPECT_THROW(Serialize::Load("Queue", ValueType::IntList), SerializationException);
  EXPECT_EQ(log.Lines().size(), 2u);  // the object stream, then the XML attempt
  // A failed load must not overwrite or delete the entry, so the player's data is still there for
  // a later attempt.
  EXPECT_EQ(store.GetString("Queue"), cut);
}

// An engine value is written as its record and comes back as the engine
// value; the record type reads back as the record.
TEST(SerializeTest, SpecialTypesPassThroughTheirRecords) {
  std::string text = Serialize::SerializeObject(engine::Vector3(1, 2, 3));
  // Both calls give the same text, so the stored form does not say whether it began as an engine
  // value or as a record. The type requested on reading decides that.
  EXPECT_EQ(text, Serialize::SerializeObject(Float3{1, 2, 3}));
  EXPECT_TRUE(SameValue(Serialize::DeserializeObject(text, ValueType::Vector3), engine::Vector3(1, 2, 3)));
  EXPECT_TRUE(SameValue(Serialize::DeserializeObject(text, ValueType::Float3), Float3{1, 2, 3}));

  // Same four numbers, each back as its own type (the record names it).
  std::string quaternion = Serialize::SerializeObject(engine::Quaternion(4, 1, 2, 3));
  std::string vector = Serialize::SerializeObject(engine::Vector4(1, 2, 3, 4));
  EXPECT_TRUE(SameValue(Serialize::DeserializeObject(quaternion, ValueType::Quaternion),
                        engine::Quaternion(4, 1, 2, 3)));
  EXPECT_TRUE(
      SameValue(Serialize::DeserializeObject(vector, ValueType::Vector4), engine::Vector4(1, 2, 3, 4)));
  // Vector4 is requested but a Quaternion comes back. Both types share the Float4 record, and the
  // type name kept in it wins over the requested type.
  EXPECT_TRUE(SameValue(Serialize::DeserializeObject(quaternion, ValueType::Vector4),
                        engine::Quaternion(4, 1, 2, 3)));

  // A stored record of the wrong kind is a cast error, not a silent default.
  EXPECT_THROW(Serialize::DeserializeObject(Serialize::SerializeObject(int32_t{1}), ValueType::Vector3),
               InvalidCastException);
}

TEST(SerializeTest, SpecialConversionsAndTheirErrors) {
  // Each engine type with the record that carries it. Vector4 and Quaternion both map to Float4,
  // which is why that record also has to store a type name. The rows follow the order of
  // SpecialTypes, because the loop compares by index.
  const std::vector<std::pair<ValueType, ValueType>> records = {
      {ValueType::Vector2, ValueType::Float2},
      {ValueType::Vector3, ValueType::Float3},
      {ValueType::Vector4, ValueType::Float4},
      {ValueType::Quaternion, ValueType::Float4},
      {ValueType::Vector2Int, ValueType::Int2},
      {ValueType::Vector3Int, ValueType::Int3},
      {ValueType::Color, ValueType::Color4},
      {ValueType::AnimationCurve, ValueType::AnimationCurveSerializable},
      {ValueType::Keyframe, ValueType::KeyframeSerializable},
  };
  // An ASSERT, since the loop below indexes SpecialTypes by the size of this table and must not
  // run past its end.
  ASSERT_EQ(Serialize::SpecialTypes().size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(Serialize::SpecialTypes()[i], records[i].first);
    EXPECT_TRUE(Serialize::Convertable(records[i].first));
    EXPECT_EQ(Serialize::ConvertToSpecialType(records[i].first), records[i].second);
  }
  // The conversion goes one way: a record type is already serialisable and does not itself count
  // as special.
  EXPECT_FALSE(Serialize::Convertable(ValueType::Float3));
  EXPECT_FALSE(Serialize::Convertable(ValueType::IntList));

  // Returns the text of the NotSupportedException that the call throws. Any other exception type
  // passes through and fails the test, so the exception type is checked along with the wording.
  auto message = [](auto&& call) {
    try {
      call();
    } catch (const NotSupportedException& e) {
      return std::string(e.what());
    }
    return std::string("(no error)");
  };
  EXPECT_EQ(message([] { Serialize::ConvertToSpecialType(ValueType::Int); }),
            "Type Int32 is not convertible as a special type");
  EXPECT_EQ(message([] { Serialize::ConvertToSpecialObject(std::string("x")); }),
            "Type String is not convertible as a special type");
  EXPECT_EQ(message([] { Serialize::ConvertFromSpecialObject(Float3{}, ValueType::IntList); }),
            "Could not deserialize object to type List<Int32>");
  EXPECT_EQ(message([] {
              Float4{1, 2, 3, 4, "Matrix4x4"}.ToSavedType();
            }),
            "Type Matrix4x4 is not convertible as a special type");

  // Non-special values pass through both directions unchanged.
  EXPECT_TRUE(SameValue(Serialize::ConvertToSerializable(int32_t{4}), int32_t{4}));
  // Asking for the record type keeps the record. The same Float3 becomes an engine value only when
  // Vector3 is requested.
  EXPECT_TRUE(
      SameValue(Serialize::UnconvertFromSerializable(Float3{1, 2, 3}, ValueType::Float3), Float3{1, 2, 3}));
  // Older data may name the type with a namespace and an assembly.
  EXPECT_TRUE(std::holds_alternative<engine::Quaternion>(
      Float4{0, 0, 0, 1, "Engine.Quaternion, Engine.Core, Version=0.0.0.0"}.ToSavedType()));
}

TEST(SerializeTest, UnreadableStreamLogsBothAttemptsThenFails) {
  engine::LogCapture log(false);
  // Twelve bytes that are neither an object stream nor XML. The offset 12 in the XML message below
  // is therefore the end of the input.
  std::string text = TextOf("not a stream");
  try {
    Serialize::DeserializeObject(text, ValueType::IntList);
    FAIL() << "garbage was read";
  } catch (const SerializationException& e) {
    // The caller gets the error of the first attempt, the object stream. The XML failure appears
    // only in the log, so old-format handling does not hide the original cause.
    EXPECT_EQ(std::string(e.what()), "Object stream: not an object stream (no header record) at byte 0");
  }
  EXPECT_EQ(
      log.Messages(engine::LogLevel::Error),
      (std::vector<std::string>{
          "Attempting to fix exception: Object stream: not an object stream (no header record) at byte 0",
          "Attempting to fix exception: XML: No document element found at offset 12"}));

  // Text that is not base64 fails with a different exception type, since there are no bytes to
  // hand to either reader.
  EXPECT_THROW(Serialize::DeserializeObject("not*base64", ValueType::IntList), FormatException);
}

// Old saves hold data-contract XML; it is read when the object stream fails.
TEST(SerializeTest, ReadsOldDataContractXml) {
  const std::string arrays = "xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\"";
  const std::string instance = "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"";
  struct Case {
    const char* name;
    std::string xml;
    ValueType type;
    Value expected;
  };
  // Namespaces are accepted but not required: "int" carries one and "bool" does not. Blanks around
  // a number are dropped, as in " 5 ", while blanks inside a string element are content and are
  // kept. The indentation between elements is ignored. A nil guid and a missing one both read as
  // empty text.
  const std::vector<Case> cases = {
      {"int", "<int xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/\">-12</int>", ValueType::Int,
       int32_t{-12}},
      {"bool", "<boolean>true</boolean>", ValueType::Bool, true},
      {"float", "<float>INF</float>", ValueType::Float, std::numeric_limits<float>::infinity()},
      {"string with a BOM", "\xEF\xBB\xBF<string>Fr\xC3\xA9 &amp; co</string>", ValueType::String,
       std::string("Fr\xC3\xA9 & co")},
      {"int list", "<ArrayOfint " + arrays + "><int>3</int><int> 5 </int></ArrayOfint>", ValueType::IntList,
       std::vector<int32_t>{3, 5}},
      {"key field list",
       "<ArrayOfKeyField " + instance +
           " xmlns=\"http://schemas.datacontract.org/2004/07/Quillon\"><KeyField><guid i:nil=\"true\"/>"
           "<keyID>7</keyID><name>Bird</name></KeyField><KeyField><keyID>8</keyID></KeyField></"
           "ArrayOfKeyField>",
       ValueType::KeyFieldList, std::vector<KeyField>{{"Bird", "", 7}, {"", "", 8}}},
      {"whitespace-only string", "<string> \t </string>", ValueType::String, std::string(" \t ")},
      {"indented string list with whitespace-only elements",
       "<ArrayOfstring " + arrays +
           ">\n  <string>  </string>\n  <string> a </string>\n  <string/>\n</ArrayOfstring>",
       ValueType::StringList, std::vector<std::string>{"  ", " a ", ""}},
      {"key field with whitespace-only name and guid",
       "<KeyField>\n  <guid> </guid>\n  <keyID>4</keyID>\n  <name>\t</name>\n</KeyField>",
       ValueType::KeyField, KeyField{"\t", " ", 4}},
      {"vector3 from its record", "<Float3><x>1</x><y>2.5</y><z>-3e2</z></Float3>", ValueType::Vector3,
       engine::Vector3(1, 2.5f, -300)},
      {"quaternion from its record",
       "<Float4><storedType>Quaternion</storedType><w>1</w><x>0</x><y>0</y><z>0</z></Float4>",
       ValueType::Quaternion, engine::Quaternion(1, 0, 0, 0)},
      {"animation curve",
       "<AnimationCurveSerializable><frames><KeyframeSerializable><inTangent>0</inTangent><outTangent>1</"
       "outTangent>"
       "<time>2</time><value>3</value></KeyframeSerializable></frames><postWrapMode>2</postWrapMode>"
       "<preWrapMode>8</preWrapMode></AnimationCurveSerializable>",
       ValueType::AnimationCurve,
       [] {
         // The key frame is built from time 2, value 3, in-tangent 0 and out-tangent 1, an order
         // that differs from that of the XML elements. Only postWrapMode is set, so the
         // preWrapMode of 8 in the XML has to equal the value a new curve starts with.
         engine::AnimationCurve curve({{2, 3, 0, 1}});
         curve.postWrapMode = engine::WrapMode::Loop;
         return curve;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log(false);
    EXPECT_TRUE(SameValue(Serialize::DeserializeObject(TextOf(c.xml), c.type), c.expected));
    EXPECT_EQ(log.Lines().size(), 1u);  // the failed object-stream read
  }
}

// XML that parses but has the wrong shape is a serialisation error of its
// own and reaches the caller without a second object-stream read.
TEST(SerializeTest, WellFormedXmlOfTheWrongShapeIsAnError) {
  // Covers a list of the wrong element type, a stray element among good ones, characters after a
  // number, and a number above the 32-bit maximum of 2147483647. Spelling is strict as well: "inf"
  // is refused although "INF" is read above, and "yes" is no boolean.
  const std::vector<std::pair<std::string, ValueType>> cases = {
      {"<ArrayOfstring><string>a</string></ArrayOfstring>", ValueType::IntList},
      {"<ArrayOfint><int>3</int><long>4</long></ArrayOfint>", ValueType::IntList},
      {"<int>12abc</int>", ValueType::Int},
      {"<int>99999999999</int>", ValueType::Int},
      {"<float>inf</float>", ValueType::Float},
      {"<boolean>yes</boolean>", ValueType::Bool},
  };
  for (const auto& [xml, type] : cases) {
    SCOPED_TRACE(xml);
    engine::LogCapture log(false);
    EXPECT_THROW(Serialize::DeserializeObject(TextOf(xml), type), SerializationException);
    // One line, where unreadable bytes give two: the XML itself parsed, so no second attempt is
    // reported before the error reaches the caller.
    EXPECT_EQ(log.Lines().size(), 1u);
  }
}

TEST(SerializeTest, CompressedReadFallsBackToPlainBytes) {
  std::string plain = Serialize::SerializeObject(std::vector<std::string>{"a", "b"}, false);
  std::string packed = Serialize::SerializeObject(std::vector<std::string>{"a", "b"}, true);
  // If the two texts were equal, the loop below would read the same form twice and prove nothing
  // about the fallback.
  EXPECT_NE(plain, packed);
  engine::LogCapture log(false);
  // Both texts are read with compression expected. The plain one must succeed as well, and the
  // empty log shows that the fallback is a normal path and not a reported error.
  for (const std::string& text : {plain, packed})
    EXPECT_TRUE(SameValue(Serialize::DeserializeObject(text, ValueType::StringList, true),
                          std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(log.Lines().empty());
}

TEST(SerializeTest, IntegerRecordsCompareHashAndScale) {
  EXPECT_EQ((Int2{2, -3} * 4), (Int2{8, -12}));
  EXPECT_EQ((3 * Int3{1, 2, 3}), (Int3{3, 6, 9}));
  // 0x40000000 times 4 is 2 to the power of 32, whose low 32 bits are 0. The second component
  // shows that one wrapping does not disturb the other.
  EXPECT_EQ((Int2{0x40000000, 1} * 4), (Int2{0, 4}));  // wraps like 32-bit arithmetic
  EXPECT_EQ(std::hash<Int3>{}(Int3{1, 2, 3}), std::hash<Int3>{}(Int3{1, 2, 3}));
  // {1, 2} is listed twice and kept once, while {2, 1} stays separate because equality depends on
  // the order of the components.
  std::unordered_set<Int2> seen = {{1, 2}, {2, 1}, {1, 2}};
  EXPECT_EQ(seen.size(), 2u);
}

TEST(SerializeTest, TypeNamesRoundTrip) {
  // Walks every enumerator from 0 up to Count, so a newly added type without a matching name in
  // both directions fails here. This relies on the values being contiguous and on Count staying
  // last.
  for (size_t i = 0; i < static_cast<size_t>(ValueType::Count); ++i) {
    auto type = static_cast<ValueType>(i);
    EXPECT_EQ(ParseTypeName(TypeName(type)), type) << TypeName(type);
  }
  // An unknown name gives no value instead of some default type, which lets callers report it, as
  // ToSavedType does for this same name.
  EXPECT_EQ(ParseTypeName("Matrix4x4"), std::nullopt);
}

}  // namespace
}  // namespace Quillon::Serialization
