/*
 * Boxes values of many types into a type name plus text or an object reference, reads them back,
 * and checks what is built on such boxes: comparisons, chains of conditions and a keyed table.
 * ReadBack strips a box down to its stored fields, so the round trips depend on what was written
 * and not on anything else the box holds. Criteria entries carry a boxed expected value and are
 * checked against a plain map from names to values. The DataDictionary tests deal with two layers,
 * the list of records and the lookup table that OnAfterDeserialize builds from it, and some calls
 * touch one layer before the other.
 */
#include "framework/core/dynamic_value.h"

#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"
#include "framework/core/data_dictionary.h"
#include "framework/core/dynamic_value_condition.h"
#include "framework/core/entity.h"
#include "framework/core/variable_type.h"
#include "key_test_support.h"

namespace Quillon {
namespace {
using engine::LogLevel;
using ::testing::ElementsAre;

// Copies keep only the stored form, as a value read back from authored data.
AnyValue ReadBack(const DynamicValue& written) {
  // Starting from a default box drops anything the written one holds besides these three fields,
  // so Value() has to rebuild the result from them alone.
  DynamicValue stored;
  stored.storedType = written.storedType;
  stored.storedValue = written.storedValue;
  stored.storedObjectValue = written.storedObjectValue;
  return stored.Value();
}

TEST_F(KeyTest, EverySupportedValueReadsBackAsItsOwnType) {
  engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 1, 2, 3);
  curve.postWrapMode = engine::WrapMode::Loop;
  struct Case {
    AnyValue value;
    const char* type;
  };
  for (const Case& c :
       {Case{true, "Boolean"}, Case{int32_t{-7}, "Int32"}, Case{2.5f, "Single"},
        Case{std::string("text"), "String"}, Case{engine::Vector2(1, 2), "Vector2"},
        Case{engine::Vector3(1, 2, 3), "Vector3"}, Case{engine::Vector4(1, 2, 3, 4), "Vector4"},
        Case{engine::Quaternion(1, 2, 3, 4), "Quaternion"},
        Case{engine::Color{0.1f, 0.2f, 0.3f, 0.4f}, "Color"}, Case{curve, "AnimationCurve"}}) {
    DynamicValue value(c.value);
    EXPECT_EQ(value.storedType, c.type);
    // Empty text reads back as the type's default, so text must be present to show that the value
    // itself was written.
    EXPECT_FALSE(value.storedValue.empty()) << c.type;
    EXPECT_EQ(ReadBack(value), c.value) << c.type;
    EXPECT_TRUE(DynamicValue::IsTypeSupported(c.value)) << c.type;
    // The explicit string_view picks the overload that takes a type name; the line above asks
    // about a value. Both must agree with what the constructor accepts.
    EXPECT_TRUE(DynamicValue::IsTypeSupported(std::string_view(c.type)));
  }
  // Vector4 and Quaternion with the same numbers stay apart.
  EXPECT_TRUE(
      std::holds_alternative<engine::Quaternion>(ReadBack(DynamicValue::Of(engine::Quaternion(1, 2, 3, 4)))));
  EXPECT_TRUE(
      std::holds_alternative<engine::Vector4>(ReadBack(DynamicValue::Of(engine::Vector4(1, 2, 3, 4)))));
}

TEST_F(KeyTest, ObjectsNoneAndKeyFieldsInADynamicValue) {
  engine::HeadlessWorld h;
  engine::SceneObject& object = h.CreateObject("Thing");
  // The box refers to the object rather than describing it, so the very same pointer has to come
  // back.
  DynamicValue holdsObject = DynamicValue::Of(&object);
  EXPECT_EQ(holdsObject.storedType, "SceneObject");
  EXPECT_EQ(ObjectOf(ReadBack(holdsObject)), &object);

  // None has its own stored type name and must stay none, not turn into some type's default.
  DynamicValue none(AnyValue{});
  EXPECT_EQ(none.storedType, "Object");
  EXPECT_TRUE(IsNone(ReadBack(none)));

  Key ice("Ice", 12);
  // The field refers to its key by id, so ice has to be registered before the field is read. Id 99
  // below has no registered key and reads as none.
  Register(ice);
  DynamicValue field = DynamicValue::Of(KeyField{"Ice", "", 12});
  EXPECT_EQ(field.storedType, "KeyField");
  EXPECT_EQ(ObjectOf(field.Value()), &ice);  // a key field reads as its key
  EXPECT_EQ(ObjectOf(ReadBack(field)), &ice);
  EXPECT_TRUE(IsNone(DynamicValue::Of(KeyField{"", "", 99}).Value()));

  // A default-made box is a boolean false; empty text gives the type's default.
  EXPECT_EQ(DynamicValue().Value(), AnyValue(false));
  DynamicValue emptyText;
  emptyText.storedType = "Vector3";
  EXPECT_EQ(emptyText.Value(), AnyValue(engine::Vector3(0)));
}

TEST(DynamicValue, UnsupportedTypesAreRefused) {
  // These four types fit into an AnyValue but not into a DynamicValue, so the refusal has to come
  // at run time, from the constructor.
  for (const AnyValue& value : {AnyValue(2.0), AnyValue(std::vector<int32_t>{1}),
                                AnyValue(engine::Vector2Int(1, 2)), AnyValue(engine::Keyframe{})}) {
    try {
      DynamicValue boxed(value);
      // Reached only when the constructor accepted the value; without it a missing exception would
      // pass unnoticed.
      ADD_FAILURE() << TypeNameOf(value);
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), "Object of type " + TypeNameOf(value) + " is not supported by DynamicValue");
    }
    EXPECT_FALSE(DynamicValue::IsTypeSupported(value));
  }
  EXPECT_FALSE(DynamicValue::IsTypeSupported(std::string_view("Double")));
}

TEST(DynamicValue, Defaults) {
  EXPECT_EQ(DynamicValue::GetDefault("String"), AnyValue(std::string()));
  EXPECT_EQ(DynamicValue::GetDefault("Int32"), AnyValue(int32_t{0}));
  EXPECT_EQ(DynamicValue::GetDefault("Single"), AnyValue(0.0f));
  EXPECT_EQ(DynamicValue::GetDefault("Boolean"), AnyValue(false));
  EXPECT_EQ(DynamicValue::GetDefault("Color"), AnyValue(engine::Color{0, 0, 0, 0}));
  EXPECT_EQ(DynamicValue::GetDefault("Quaternion"), AnyValue(engine::Quaternion(0, 0, 0, 0)));
  EXPECT_TRUE(IsNone(DynamicValue::GetDefault("SceneObject")));
  // The last entry of VariableTypes is left out, so the loop makes no claim about it. The bound
  // relies on the list not being empty, since an unsigned size of 0 minus 1 would wrap.
  for (size_t i = 0; i < Types::VariableTypes.size() - 1; ++i)
    EXPECT_FALSE(IsNone(DynamicValue::GetDefault(Types::VariableTypes[i])));
}

TEST(DynamicValue, CompareNumbersAndOtherValues) {
  using M = ComparisonMode;
  struct Case {
    AnyValue stored, check;
    M mode;
    bool result;
  };
  // The mode is read from the checked value towards the stored one. With 3 stored and 4 checked,
  // GreaterThan holds because 4 > 3 and LessThan fails; with 1.5 stored, 1.25 counts as LessThan.
  // The floats are exact in binary, so no rounding blurs the Equal case.
  for (const Case& c : {
           Case{int32_t{3}, int32_t{4}, M::GreaterThan, true},
           Case{int32_t{3}, int32_t{4}, M::LessThan, false},
           Case{int32_t{3}, int32_t{3}, M::Equal, true},
           Case{int32_t{3}, int32_t{4}, M::Equal, false},
           Case{int32_t{3}, int32_t{4}, M::NotEqual, true},
           Case{int32_t{3}, int32_t{3}, M::NotEqual, false},
           Case{1.5f, 1.25f, M::LessThan, true},
           Case{1.5f, 1.5f, M::Equal, true},
           Case{std::string("a"), std::string("a"), M::Equal, true},
           Case{std::string("a"), std::string("b"), M::Equal, false},
           Case{std::string("a"), std::string("b"), M::NotEqual, true},
           Case{std::string("a"), std::string("b"), M::GreaterThan, false},
           Case{engine::Vector3(1), engine::Vector3(1), M::Equal, true},
           Case{std::string("a"), AnyValue{}, M::Equal, false},  // none against a value
           Case{AnyValue{}, AnyValue{}, M::GreaterThan,
                true},  // none checks whether the stored value is none
           Case{std::string("a"), false, M::Equal, false},
       }) {
    // Text is not ordered: "b" against a stored "a" is not GreaterThan. Text checked against a
    // boolean is merely unequal, whereas a stored number throws on a check of another type, as the
    // next test shows.
    EXPECT_EQ(DynamicValue(c.stored).Compare(c.check, c.mode), c.result)
        << TypeNameOf(c.stored) << " vs " << TypeNameOf(c.check) << " mode " << static_cast<int>(c.mode);
  }
}

TEST(DynamicValue, CompareRefusesMixedNumbersAndUnsupportedChecks) {
  try {
    // The stored Int32 fixes the number type. 4.0f is refused although both sides are four,
    // because no conversion is tried.
    DynamicValue::Of(int32_t{4}).Compare(4.0f, ComparisonMode::Equal);
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Object of type Single is not a number type or is not supported with Int32");
  }
  try {
    DynamicValue::Of(int32_t{4}).Compare(4.0, ComparisonMode::Equal);
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    // The message for a double does not name the stored type: Double is refused whatever it would
    // be compared with.
    EXPECT_STREQ(e.what(), "Object of type Double is not a number type or is not supported");
  }
}

// Builds one link of a chain: how it joins the result so far, which name to look up, and the
// integer to compare with.
Criteria Entry(ConditionalType type, const char* key, int32_t value,
               ComparisonMode mode = ComparisonMode::Equal) {
  return Criteria{type, Condition{key, mode, DynamicValue::Of(value)}};
}

TEST(Criteria, AndOrChains) {
  using T = ConditionalType;
  std::unordered_map<std::string, AnyValue> values{{"a", int32_t{1}}, {"b", int32_t{2}}};
  // An empty chain does not hold, so a condition list that was never filled in answers false.
  EXPECT_FALSE(Criteria::Check({}, values));
  EXPECT_TRUE(Criteria::Check({Entry(T::And, "a", 1), Entry(T::And, "b", 2)}, values));
  EXPECT_FALSE(Criteria::Check({Entry(T::And, "a", 1), Entry(T::And, "b", 3)}, values));
  // Once false, a later And stays false; an Or then takes its own result.
  EXPECT_FALSE(Criteria::Check({Entry(T::And, "a", 9), Entry(T::And, "b", 2)}, values));
  // a is 1 and not 9, so the first entry gives false; the Or entry then finds b equal to 2 and
  // makes the result true.
  EXPECT_TRUE(Criteria::Check({Entry(T::And, "a", 9), Entry(T::Or, "b", 2)}, values));
  // A missing value is checked as the default of the condition's type.
  EXPECT_TRUE(Criteria::Check({Entry(T::And, "missing", 0)}, values));
  // The missing name counts as the Int32 default 0, which matches 0 above and not 1 here.
  EXPECT_FALSE(Criteria::Check({Entry(T::And, "missing", 1)}, values));
}

TEST(Criteria, OrAfterAHoldingAndAnswersWithoutEvaluating) {
  using T = ConditionalType;
  // Comparing a float with the stored integer would throw: the Or entry is never compared.
  std::unordered_map<std::string, AnyValue> values{{"a", int32_t{1}}, {"b", 2.0f}};
  EXPECT_TRUE(Criteria::Check({Entry(T::And, "a", 1), Entry(T::Or, "b", 2)}, values));
  // Here the first entry fails, so the Or entry must be compared. The float 2.0f meets a boxed
  // integer 2, Compare throws, and Check lets the exception through.
  EXPECT_THROW(Criteria::Check({Entry(T::And, "a", 5), Entry(T::Or, "b", 2)}, values), std::invalid_argument);
}

TEST_F(KeyTest, DataDictionaryMakesRepeatedKeysUnique) {
  DataDictionary dictionary("Tuning", 3);
  // Three records share the key "a" but hold 0, 1 and 2, so the values show which record received
  // which new name.
  for (int32_t i = 0; i < 3; ++i) dictionary.data.push_back({"a", DynamicValue::Of(i)});
  dictionary.data.push_back({"b", DynamicValue::Of(std::string("x"))});
  dictionary.OnAfterDeserialize();
  // A "1" is appended until the name is free. The second "a" becomes "a1"; the third finds "a" and
  // "a1" taken and ends as "a11", not "a2".
  EXPECT_THAT(dictionary.Keys(), ElementsAre("a", "a1", "a11", "b"));
  EXPECT_EQ(dictionary.Count(), 4u);
  EXPECT_EQ(dictionary.Get<int32_t>("a11", -1), 2);
  EXPECT_EQ(dictionary.GetType("b"), "String");
  EXPECT_EQ(dictionary.GetType("zz"), "");
  EXPECT_TRUE(dictionary.ContainsKey("a1"));
  // CheckKey follows the same rule for a new name: "a", "a1" and "a11" are in use, which leaves
  // "a111".
  EXPECT_EQ(dictionary.CheckKey("a"), "a111");
}

TEST_F(KeyTest, DataDictionaryGetSetRemoveRename) {
  DataDictionary dictionary("Tuning", 3);
  dictionary.Set("speed", 2.5f);
  dictionary.Set("speed", 3.5f);  // updates the first record
  dictionary.Set("name", std::string("fast"));
  EXPECT_EQ(dictionary.data.size(), 2u);
  EXPECT_FALSE(dictionary.ContainsKey("speed"));  // the table follows at the next load
  dictionary.OnAfterDeserialize();
  EXPECT_FLOAT_EQ(dictionary.Get<float>("speed", 0), 3.5f);
  // A value of another type throws here instead of giving the fallback, unlike a missing key
  // below.
  EXPECT_THROW(dictionary.Get<int32_t>("speed", 0), Serialization::InvalidCastException);

  EXPECT_EQ(dictionary.Get<int32_t>("missing", 7), 7);
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "Tuning does not contain a value with key missing"));
  // Turning debug off silences the warning only; the fallback 7 is still returned.
  dictionary.debug = false;
  logs.Clear();
  EXPECT_EQ(dictionary.Get<int32_t>("missing", 7), 7);
  EXPECT_TRUE(logs.Messages().empty());

  // Renaming and removing show in Keys() without another load, unlike Set above. An unknown name
  // makes UpdateKey return false and leaves Remove without effect.
  EXPECT_TRUE(dictionary.UpdateKey("name", "title"));
  EXPECT_FALSE(dictionary.UpdateKey("nothing", "x"));
  dictionary.Remove("speed");
  dictionary.Remove("nothing");
  EXPECT_THAT(dictionary.Keys(), ElementsAre("title"));
}

TEST_F(KeyTest, DataDictionaryInitializeSharesTheMap) {
  DataDictionary dictionary("Tuning", 3);
  auto set = std::make_shared<DataDictionary::Map>();
  (*set)["lives"] = int32_t{3};
  dictionary.Initialize(set);
  EXPECT_EQ(dictionary.dictionary, set);
  (*set)["extra"] = true;  // shared, not copied
  EXPECT_TRUE(dictionary.ContainsKey("extra"));
  // The records were filled from the map during Initialize, so "extra", added later, is in the
  // table but not in the list. The assertion stops the test before data[0] is read from an empty
  // list.
  ASSERT_EQ(dictionary.data.size(), 1u);
  EXPECT_EQ(dictionary.data[0].key, "lives");
  EXPECT_EQ(dictionary.data[0].value.Value(), AnyValue(int32_t{3}));
}

}  // namespace
}  // namespace Quillon
