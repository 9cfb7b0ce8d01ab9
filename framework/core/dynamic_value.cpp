#include "framework/core/dynamic_value.h"

#include <algorithm>
#include <stdexcept>

#include "framework/core/key.h"
#include "framework/persistence/serialize.h"

namespace Quillon {
namespace {

using Serialization::ValueType;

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
  if (typeName == kObjectTypeName) return std::nullopt;
  std::optional<ValueType> type = Serialization::ParseTypeName(typeName);
  if (type == ValueType::None) return std::nullopt;
  return type;
}

AnyValue DefaultOf(ValueType type) {
  switch (type) {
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
  [&]<size_t... I>(std::index_sequence<I...>) { ((index == I ? (value.emplace<I>(), 0) : 0), ...); }
  (std::make_index_sequence<static_cast<size_t>(ValueType::Count)>());
  return value;
}

bool IsNumber(const AnyValue& value) {
  return std::holds_alternative<int32_t>(value) || std::holds_alternative<float>(value);
}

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
  return false;
}

}  // namespace

DynamicValue::DynamicValue(const AnyValue& value) {
  if (!IsTypeSupported(value))
    throw std::invalid_argument("Object of type " + TypeNameOf(value) + " is not supported by DynamicValue");
  SetValue(value);
}

const std::vector<std::string>& DynamicValue::SupportedTypes() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (ValueType type : kSupportedValueTypes) out.emplace_back(Serialization::TypeName(type));
    out.emplace_back(kObjectTypeName);
    return out;
  }();
  return names;
}

bool DynamicValue::IsTypeSupported(const AnyValue& value) {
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
  if (IsNone(value)) {
    storedObjectValue = nullptr;
    storedType = std::string(kObjectTypeName);
  } else if (const auto* ref = std::get_if<ObjectRef>(&value)) {
    storedObjectValue = *ref;
    storedType = TypeNameOf(value);
  } else {
    storedType = TypeNameOf(value);
    storedValue = Serialization::Serialize::SerializeObject(*ToSerialized(value), false);
  }
  cache_ = value;
  cached_ = true;
}

AnyValue DynamicValue::Value() const {
  const std::string recorded = ValueSetType();
  if (!cached_ || TypeNameOf(cache_) != recorded) Rebuild(recorded);
  if (const auto* field = std::get_if<KeyField>(&cache_)) return ObjectRef(KeyOf(*field));
  return cache_;
}

void DynamicValue::Rebuild(const std::string& recorded) const {
  std::optional<ValueType> type = TextFormType(recorded);
  if (!type) {
    cache_ = storedObjectValue;
  } else if (storedValue.empty()) {
    cache_ = DefaultOf(*type);
  } else {
    cache_ = FromSerialized(Serialization::Serialize::DeserializeObject(storedValue, *type, false));
  }
  cached_ = true;
}

bool DynamicValue::Compare(const AnyValue& checkValue, ComparisonMode mode) const {
  AnyValue stored = Value();
  // A key field is compared as the key it refers to, as the stored one reads.
  const KeyField* field = std::get_if<KeyField>(&checkValue);
  const AnyValue check = field ? AnyValue(ObjectRef(KeyOf(*field))) : checkValue;
  if (IsNone(check)) return IsNone(stored);
  if (!IsTypeSupported(check))
    throw std::invalid_argument("Object of type " + TypeNameOf(check) +
                                " is not a number type or is not supported");
  if (IsNumber(check)) {
    if (stored.index() != check.index())
      throw std::invalid_argument("Object of type " + TypeNameOf(check) +
                                  " is not a number type or is not supported with " + TypeNameOf(stored));
    if (const auto* i = std::get_if<int32_t>(&check))
      return CompareNumbers(std::get<int32_t>(stored), *i, mode);
    return CompareNumbers(std::get<float>(stored), std::get<float>(check), mode);
  }
  const bool equal = stored == check;
  if (mode == ComparisonMode::Equal) return equal;
  if (mode == ComparisonMode::NotEqual) return !equal;
  return false;
}

}  // namespace Quillon
