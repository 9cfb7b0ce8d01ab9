#pragma once
// Field lists of the records the text form writes (KeyField and the special
// records): the name each has in the stream, its short name in the XML form,
// and its fields in stream order. This is the one description of these
// records: the codec walks it at compile time (no look-up per value), and the
// type registry is given the same list (record_types.cpp), so content and
// reaction lists see exactly the fields the saves hold.
#include <string_view>
#include <tuple>

#include "framework/values/key_field.h"
#include "framework/values/serialize_records.h"

namespace Quillon::Serialization {

template <class Record, class T>
struct Field {
  std::string_view name;
  T Record::*member;
};

template <class Record, class T>
constexpr Field<Record, T> F(std::string_view name, T Record::*member) {
  return {name, member};
}

template <class T>
struct RecordTraits;  // typeName (full name in the stream), shortName (XML element), fields

template <>
struct RecordTraits<KeyField> {
  static constexpr std::string_view typeName = "Quillon.KeyField";
  static constexpr std::string_view shortName = "KeyField";
  static constexpr auto fields =
      std::make_tuple(F("name", &KeyField::name), F("guid", &KeyField::guid), F("keyID", &KeyField::keyID));
};

template <>
struct RecordTraits<Float2> {
  static constexpr std::string_view typeName = "Quillon.Serialization.Float2";
  static constexpr std::string_view shortName = "Float2";
  static constexpr auto fields = std::make_tuple(F("x", &Float2::x), F("y", &Float2::y));
};

template <>
struct RecordTraits<Float3> {
  static constexpr std::string_view typeName = "Quillon.Serialization.Float3";
  static constexpr std::string_view shortName = "Float3";
  static constexpr auto fields = std::make_tuple(F("x", &Float3::x), F("y", &Float3::y), F("z", &Float3::z));
};

template <>
struct RecordTraits<Float4> {
  static constexpr std::string_view typeName = "Quillon.Serialization.Float4";
  static constexpr std::string_view shortName = "Float4";
  static constexpr auto fields = std::make_tuple(F("x", &Float4::x), F("y", &Float4::y), F("z", &Float4::z),
                                                 F("w", &Float4::w), F("storedType", &Float4::storedType));
};

template <>
struct RecordTraits<Int2> {
  static constexpr std::string_view typeName = "Quillon.Serialization.Int2";
  static constexpr std::string_view shortName = "Int2";
  static constexpr auto fields = std::make_tuple(F("x", &Int2::x), F("y", &Int2::y));
};

template <>
struct RecordTraits<Int3> {
  static constexpr std::string_view typeName = "Quillon.Serialization.Int3";
  static constexpr std::string_view shortName = "Int3";
  static constexpr auto fields = std::make_tuple(F("x", &Int3::x), F("y", &Int3::y), F("z", &Int3::z));
};

template <>
struct RecordTraits<Color4> {
  static constexpr std::string_view typeName = "Quillon.Serialization.Color4";
  static constexpr std::string_view shortName = "Color4";
  static constexpr auto fields =
      std::make_tuple(F("r", &Color4::r), F("g", &Color4::g), F("b", &Color4::b), F("a", &Color4::a));
};

template <>
struct RecordTraits<KeyframeSerializable> {
  static constexpr std::string_view typeName = "Quillon.Serialization.KeyframeSerializable";
  static constexpr std::string_view shortName = "KeyframeSerializable";
  static constexpr auto fields = std::make_tuple(
      F("inTangent", &KeyframeSerializable::inTangent), F("outTangent", &KeyframeSerializable::outTangent),
      F("time", &KeyframeSerializable::time), F("value", &KeyframeSerializable::value));
};

template <>
struct RecordTraits<AnimationCurveSerializable> {
  static constexpr std::string_view typeName = "Quillon.Serialization.AnimationCurveSerializable";
  static constexpr std::string_view shortName = "AnimationCurveSerializable";
  static constexpr auto fields = std::make_tuple(F("frames", &AnimationCurveSerializable::frames),
                                                 F("postWrapMode", &AnimationCurveSerializable::postWrapMode),
                                                 F("preWrapMode", &AnimationCurveSerializable::preWrapMode));
};

// Calls fn(field) for each field of Record, in order.
template <class Record, class Fn>
void ForEachField(Fn&& fn) {
  std::apply([&](const auto&... field) { (fn(field), ...); }, RecordTraits<Record>::fields);
}

}  // namespace Quillon::Serialization
