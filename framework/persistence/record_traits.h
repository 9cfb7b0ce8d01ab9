#pragma once
// The XML namespaces and the list element types of the text form. The record
// field lists live in framework/values/record_fields.h. Included by the codec
// sources only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/persistence/nrbf_format.h"
#include "framework/values/record_fields.h"

namespace Quillon::Serialization {

// Namespaces of the data-contract XML documents.
inline constexpr std::string_view kXmlQuillonNamespace = "http://schemas.datacontract.org/2004/07/Quillon";
inline constexpr std::string_view kXmlSerializationNamespace =
    "http://schemas.datacontract.org/2004/07/Quillon.Serialization";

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
