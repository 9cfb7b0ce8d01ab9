#pragma once
// Field lists of the records the text form writes (KeyField and the special
// records), and the element types of the lists it writes. The stream writer,
// the stream reader and the XML reader walk these tables, so a record's
// names and field order live in one place. Included by the codec sources only.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/persistence/nrbf_format.h"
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

// Namespaces of the data-contract XML documents.
inline constexpr std::string_view kXmlQuillonNamespace = "http://schemas.datacontract.org/2004/07/Quillon";
inline constexpr std::string_view kXmlSerializationNamespace =
    "http://schemas.datacontract.org/2004/07/Quillon.Serialization";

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

// Element types of the lists the text form supports.
template <class T>
struct ListElementTraits;

template <>
struct ListElementTraits<bool> {
  static constexpr std::string_view typeName = "System.Boolean";
  static constexpr std::string_view xmlName = "boolean";
  static constexpr Nrbf::PrimitiveType primitive = Nrbf::PrimitiveType::Boolean;
};
template <>
struct ListElementTraits<int32_t> {
  static constexpr std::string_view typeName = "System.Int32";
  static constexpr std::string_view xmlName = "int";
  static constexpr Nrbf::PrimitiveType primitive = Nrbf::PrimitiveType::Int32;
};
template <>
struct ListElementTraits<float> {
  static constexpr std::string_view typeName = "System.Single";
  static constexpr std::string_view xmlName = "float";
  static constexpr Nrbf::PrimitiveType primitive = Nrbf::PrimitiveType::Single;
};
template <>
struct ListElementTraits<std::string> {
  static constexpr std::string_view typeName = "System.String";
  static constexpr std::string_view xmlName = "string";
};
template <>
struct ListElementTraits<KeyField> {
  static constexpr std::string_view typeName = RecordTraits<KeyField>::typeName;
  static constexpr std::string_view xmlName = RecordTraits<KeyField>::shortName;
};

}  // namespace Quillon::Serialization
