#pragma once
// DynamicValue: a serialisable box for one value of a fixed set of types,
// kept as a type name plus either the value's text form (Serialize, without
// compression) or an engine object reference. The decoded value is cached.
//
// Supported types: boolean, 32-bit integer, 32-bit float, string, Vector2,
// Vector3, Vector4, Quaternion, Color, AnimationCurve, KeyField and every
// engine object (scene objects, components, keys and other assets). A stored
// KeyField reads back as the Key it refers to.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/values/any_value.h"

namespace Quillon {

enum class ComparisonMode : int { Equal = 0, NotEqual = 1, GreaterThan = 2, LessThan = 3 };

class DynamicValue {
 public:
  std::string storedType;   // the value's type name; empty means boolean
  std::string storedValue;  // text form, for every type but engine objects
  ObjectRef storedObjectValue;

  DynamicValue() = default;
  // Throws std::invalid_argument "Object of type <type> is not supported by
  // DynamicValue" for a type outside the supported set.
  explicit DynamicValue(const AnyValue& value);
  template <class T>
  static DynamicValue Of(const T& value) {
    return DynamicValue(Box(value));
  }

  // The decoded value (rebuilt from the stored form when the cache is empty
  // or of another type). Text that cannot be decoded throws the text form's
  // error to the caller.
  AnyValue Value() const;
  // The decoded value as stored: a KeyField stays a KeyField (Value() answers
  // the key it refers to, which may register only after this value loads).
  AnyValue Decoded() const;
  void SetValue(const AnyValue& value);
  // The recorded type name ("Boolean" when storedType is empty).
  std::string ValueSetType() const;

  // The supported value types by name, in order; engine objects are named
  // by "Object" here and by their own type name when stored.
  static const std::vector<std::string>& SupportedTypes();
  static bool IsTypeSupported(const AnyValue& value);
  // By name: a supported value type, or a name that is no text-form type at
  // all (an engine object type).
  static bool IsTypeSupported(std::string_view typeName);
  // The empty string, zero, false, all-zero vectors and colours, an empty
  // curve; none for engine object types.
  static AnyValue GetDefault(std::string_view typeName);

  // Compares the stored value v with `check`:
  // - check none: whether v is none;
  // - check a 32-bit integer or float: v must be of the same type (else
  //   std::invalid_argument "Object of type <check> is not a number type or
  //   is not supported with <v>"); GreaterThan is check > v, LessThan check < v;
  // - other values: Equal when both are the same object or equal by value.
  // NotEqual is the negation of Equal for every kind of value.
  // An unsupported check throws "Object of type <check> is not a number type or is not supported".
  bool Compare(const AnyValue& check, ComparisonMode mode) const;

 private:
  void Rebuild(const std::string& recorded) const;
  mutable AnyValue cache_;
  mutable bool cached_ = false;
};

// A KeyField as the registered key it refers to (none when not registered);
// any other value as it is.
AnyValue ResolveKeyField(const AnyValue& value);

// Runs the after-load step of an asset holding typed values, for the content
// loader: a value that cannot be decoded becomes the document's error at
// `data` (see Entity::OnFieldsWritten).
bool RunAfterLoad(const std::function<void()>& afterLoad, std::string& field, std::string& message);

// One authored value of an entity.
struct DynamicValueData {
  std::string key;
  DynamicValue dynamicValue;

  DynamicValueData() = default;
  DynamicValueData(std::string k, const AnyValue& value) : key(std::move(k)), dynamicValue(value) {}
};

}  // namespace Quillon
