/*
 * Stores a typed value as a type name plus text or an object reference, reads it back and compares
 * it. SetValue writes the stored form and the cache together. Reads go through Decoded, which
 * calls Rebuild when the cache is unfilled or its type name differs from the recorded one; Value
 * then turns a key field into its key. The supported-type table guards the constructor and
 * Compare, but SetValue does not consult it. The reflection record at the end routes its typed
 * properties through SetValue.
 */
#include "framework/core/dynamic_value.h"

#include <algorithm>
#include <stdexcept>

#include "engine/reflect/type_builder.h"
#include "framework/core/key.h"
#include "framework/persistence/serialize.h"

namespace Quillon {
namespace {

using Serialization::ValueType;

// SupportedTypes reports names in this order. The enumerators also serve as positions in AnyValue,
// because IsTypeSupported casts a value's index straight to ValueType.
constexpr ValueType kSupportedValueTypes[] = {
    ValueType::Bool,           ValueType::Int,        ValueType::Float,
    ValueType::String,         ValueType::Vector2,    ValueType::Vector3,
    ValueType::Vector4,        ValueType::Quaternion, ValueType::Color,
    ValueType::AnimationCurve, ValueType::KeyField,
};

bool IsSupportedValueType(ValueType type) {
  return std::find(std::begin(kSupportedValueTypes), std::end(kSupportedValueTypes), type) !=
         std::end(kSupportedValueTypes);
}

// The text-form type a name stands for; nullopt for engine object types.
std::optional<ValueType> TextFormType(std::string_view typeName) {
  // Tested before parsing, so this name means an engine object whatever ParseTypeName would answer
  // for it.
  if (typeName == kObjectTypeName) return std::nullopt;
  std::optional<ValueType> type = Serialization::ParseTypeName(typeName);
  if (type == ValueType::None) return std::nullopt;
  return type;
}

AnyValue DefaultOf(ValueType type) {
  switch (type) {
    // All four components are zero here, so the default is not the identity rotation.
    case ValueType::Quaternion:
      return engine::Quaternion(0, 0, 0, 0);
    case ValueType::Color:
      return engine::Color::Clear();
    case ValueType::Vector2:
      return engine::Vector2(0);
    case ValueType::Vector3:
      return engine::Vector3(0);
    case ValueType::Vector4:
      return engine::Vector4(0);
    default:
      break;
  }
  // Every other alternative value-initialises to its zero, false or empty.
  AnyValue value;
  size_t index = static_cast<size_t>(type);
  // The fold makes one test per alternative and emplaces only the matching one: with index 2, I =
  // 2 runs emplace<2>() and the other terms yield 0. This needs the ValueType numbers to equal the
  // alternatives' positions in AnyValue.
  [&]<size_t... I>(std::index_sequence<I...>) { ((index == I ? (value.emplace<I>(), 0) : 0), ...); }
  (std::make_index_sequence<static_cast<size_t>(ValueType::Count)>());
  return value;
}

bool IsNumber(const AnyValue& value) {
  return std::holds_alternative<int32_t>(value) || std::holds_alternative<float>(value);
}

// The checked value is the left operand: with 5 stored and 7 checked, GreaterThan is true and
// LessThan is false.
template <class N>
bool CompareNumbers(N stored, N check, ComparisonMode mode) {
  switch (mode) {
    case ComparisonMode::Equal:
      return check == stored;
    case ComparisonMode::NotEqual:
      return check != stored;
    case ComparisonMode::GreaterThan:
      return check > stored;
    case ComparisonMode::LessThan:
      return check < stored;
  }
  // Reached only when the mode holds a number outside the four enumerators; such a mode matches
  // nothing.
  return false;
}

}  // namespace

DynamicValue::DynamicValue(const AnyValue& value) {
  // The check has to come first, since SetValue would go on to serialize an unsupported type.
  if (!IsTypeSupported(value))
    throw std::invalid_argument("Object of type " + TypeNameOf(value) + " is not supported by DynamicValue");
  SetValue(value);
}

const std::vector<std::string>& DynamicValue::SupportedTypes() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (ValueType type : kSupportedValueTypes) out.emplace_back(Serialization::TypeName(type));
    // Appended by hand because engine objects have no entry in the table; it therefore comes last
    // in the list.
    out.emplace_back(kObjectTypeName);
    return out;
  }();
  return names;
}

bool DynamicValue::IsTypeSupported(const AnyValue& value) {
  // References and none are accepted before the cast, as neither appears in the table searched
  // below.
  if (std::holds_alternative<ObjectRef>(value) || std::holds_alternative<std::monostate>(value)) return true;
  return IsSupportedValueType(static_cast<ValueType>(value.index()));
}

bool DynamicValue::IsTypeSupported(std::string_view typeName) {
  std::optional<ValueType> type = TextFormType(typeName);
  return !type || IsSupportedValueType(*type);
}

AnyValue DynamicValue::GetDefault(std::string_view typeName) {
  std::optional<ValueType> type = TextFormType(typeName);
  if (!type) return ObjectRef();
  return DefaultOf(*type);
}

std::string DynamicValue::ValueSetType() const { return storedType.empty() ? "Boolean" : storedType; }

void DynamicValue::SetValue(const AnyValue& value) {
  // None is recorded as an object type with a null reference. Any older text stays in storedValue,
  // but Rebuild does not read it for an object type.
  if (IsNone(value)) {
    storedObjectValue = nullptr;
    storedType = std::string(kObjectTypeName);
  } else if (const auto* ref = std::get_if<ObjectRef>(&value)) {
    storedObjectValue = *ref;
    storedType = TypeNameOf(value);
  } else {
    storedType = TypeNameOf(value);
    // The false switches compression off and has to agree with the flag Rebuild passes to
    // DeserializeObject.
    storedValue = Serialization::Serialize::SerializeObject(*ToSerialized(value), false);
  }
  // The value is cached as given, so the next Decoded needs no parsing and a key field is still a
  // key field there.
  cache_ = value;
  cached_ = true;
}

AnyValue DynamicValue::Value() const { return ResolveKeyField(Decoded()); }

AnyValue DynamicValue::Decoded() const {
  const std::string recorded = ValueSetType();
  // The name comparison catches a storedType that was written directly after caching: if the cache
  // holds an integer and the field now says "Single", the value is decoded again.
  if (!cached_ || TypeNameOf(cache_) != recorded) Rebuild(recorded);
  return cache_;
}

AnyValue ResolveKeyField(const AnyValue& value) {
  // The lookup is repeated on each read and its result is not cached, so the answer follows the
  // keys registered at that moment.
  if (const auto* field = std::get_if<KeyField>(&value)) return ObjectRef(KeyOf(*field));
  return value;
}

void DynamicValue::Rebuild(const std::string& recorded) const {
  std::optional<ValueType> type = TextFormType(recorded);
  if (!type) {
    cache_ = storedObjectValue;
  } else if (storedValue.empty()) {
    // A default-constructed DynamicValue ends here: its empty type name counts as "Boolean" and
    // its empty text gives false.
    cache_ = DefaultOf(*type);
  } else {
    cache_ = FromSerialized(Serialization::Serialize::DeserializeObject(storedValue, *type, false));
  }
  // Set only after decoding succeeds; if DeserializeObject throws, the old cache state remains and
  // the next read tries again.
  cached_ = true;
}

bool RunAfterLoad(const std::function<void()>& afterLoad, std::string& field, std::string& message) {
  try {
    afterLoad();
    return true;
  } catch (const std::exception& e) {
    // Both outputs are written only on failure; after a successful step they keep what the caller
    // put in them.
    field = "data";
    message = std::string("a value cannot be read: ") + e.what();
    return false;
  }
}

bool DynamicValue::Compare(const AnyValue& checkValue, ComparisonMode mode) const {
  // Value, not Decoded, so a stored key field is already a key when it meets the converted check
  // below.
  AnyValue stored = Value();
  // A key field is compared as the key it refers to, as the stored one reads.
  const KeyField* field = std::get_if<KeyField>(&checkValue);
  const AnyValue check = field ? AnyValue(ObjectRef(KeyOf(*field))) : checkValue;
  if (IsNone(check)) return IsNone(stored);
  if (!IsTypeSupported(check))
    throw std::invalid_argument("Object of type " + TypeNameOf(check) +
                                " is not a number type or is not supported");
  if (IsNumber(check)) {
    // No conversion takes place between number types: an integer 3 checked against a stored float
    // 3.0 throws instead of comparing equal.
    if (stored.index() != check.index())
      throw std::invalid_argument("Object of type " + TypeNameOf(check) +
                                  " is not a number type or is not supported with " + TypeNameOf(stored));
    if (const auto* i = std::get_if<int32_t>(&check))
      return CompareNumbers(std::get<int32_t>(stored), *i, mode);
    return CompareNumbers(std::get<float>(stored), std::get<float>(check), mode);
  }
  // Values of different types are simply unequal here, so a string checked against a stored
  // boolean gives false for Equal and true for NotEqual, without throwing.
  const bool equal = stored == check;
  if (mode == ComparisonMode::Equal) return equal;
  if (mode == ComparisonMode::NotEqual) return !equal;
  // Non-numeric values have no ordering, so GreaterThan and LessThan answer false.
  return false;
}

}  // namespace Quillon

// Authored data. A typed value is written by naming its type once:
//   {"Single": 2.5}, {"Vector3": [0, 1, 0]}, {"KeyField": 17}, {"Object": {"path": "Hand"}}
// (the stored form's own fields are registered too, for data written by a
// tool). Each of these fields reads back as the value when it holds that
// type, else as the type's default.
namespace {
using Quillon::AnyValue;
using Quillon::DynamicValue;
using Quillon::Unbox;

template <class T>
T ValueAs(const DynamicValue& v) {
  std::optional<T> held = Unbox<T>(v.Value());
  return held ? *held : T{};
}

// Answers id 0 when the value is none or an object that is not a Key. Because it reads through
// Value, a key field whose key is not registered also gives 0.
engine::KeyRef KeyValue(const DynamicValue& v) {
  auto* key = dynamic_cast<Quillon::Key*>(Quillon::ObjectOf(v.Value()));
  return {key ? key->id : 0};
}
}  // namespace

REFLECT_RECORD(Quillon::DynamicValue) {
  // These three fields bypass SetValue and leave the cache alone, so a value loaded through them
  // is decoded on its first read.
  type.Field("storedType", &DynamicValue::storedType);
  type.Field("storedValue", &DynamicValue::storedValue);
  type.Field("storedObjectValue", &DynamicValue::storedObjectValue);
  // Each typed setter replaces the recorded type, so if several of these properties are written to
  // one value, the last one decides its type.
  type.Property("Boolean", &ValueAs<bool>, [](DynamicValue& v, bool x) { v.SetValue(Quillon::Box(x)); });
  type.Property("Int32", &ValueAs<int32_t>, [](DynamicValue& v, int32_t x) { v.SetValue(Quillon::Box(x)); });
  type.Property("Single", &ValueAs<float>, [](DynamicValue& v, float x) { v.SetValue(Quillon::Box(x)); });
  type.Property("String", &ValueAs<std::string>,
                [](DynamicValue& v, std::string x) { v.SetValue(Quillon::Box(x)); });
  type.Property("Vector2", &ValueAs<engine::Vector2>,
                [](DynamicValue& v, engine::Vector2 x) { v.SetValue(Quillon::Box(x)); });
  type.Property("Vector3", &ValueAs<engine::Vector3>,
                [](DynamicValue& v, engine::Vector3 x) { v.SetValue(Quillon::Box(x)); });
  type.Property("Vector4", &ValueAs<engine::Vector4>,
                [](DynamicValue& v, engine::Vector4 x) { v.SetValue(Quillon::Box(x)); });
  type.Property("Quaternion", &ValueAs<engine::Quaternion>,
                [](DynamicValue& v, engine::Quaternion x) { v.SetValue(Quillon::Box(x)); });
  type.Property("Color", &ValueAs<engine::Color>,
                [](DynamicValue& v, engine::Color x) { v.SetValue(Quillon::Box(x)); });
  type.Property("AnimationCurve", &ValueAs<engine::AnimationCurve>,
                [](DynamicValue& v, engine::AnimationCurve x) { v.SetValue(Quillon::Box(x)); });
  // Only the id is stored, with no lookup, so the key need not be registered when this is written.
  type.Property("KeyField", &KeyValue, [](DynamicValue& v, engine::KeyRef x) {
    Quillon::KeyField field;
    field.keyID = x.id;
    v.SetValue(field);
  });
  type.Property(
      "Object",
      [](const DynamicValue& v) { return engine::Ref<engine::Object>(Quillon::ObjectOf(v.Value())); },
      [](DynamicValue& v, engine::Ref<engine::Object> x) { v.SetValue(Quillon::ObjectRef(x)); });
}

REFLECT_RECORD(Quillon::DynamicValueData) {
  type.Field("key", &Quillon::DynamicValueData::key);
  type.Field("dynamicValue", &Quillon::DynamicValueData::dynamicValue);
}
