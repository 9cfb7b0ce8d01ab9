/*
 * Turns a data-contract XML document into a Value of the type the caller names.
 * ReadDataContractXml limits the size, parses the bytes and passes the root to Read, which checks
 * the root's name and picks a scalar parser, Record or List. Record and List walk the child
 * elements, guided by the record traits, and come back to the same scalar parsers for the leaves.
 * Bad content is reported by throwing, so a caller gets no half-read value.
 */
#include "framework/persistence/data_contract_xml.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "framework/persistence/nrbf_parser.h"
#include "framework/persistence/record_traits.h"
#include "framework/values/serialize_errors.h"

namespace Quillon::Serialization {
namespace {

// Being [[noreturn]], it can end a function that returns a value, as in ParseBool.
[[noreturn]] void Fail(const std::string& what) { throw SerializationException("XML: " + what); }

// Cuts through the first colon, so "a:int" and "int" both give "int": a document may use any
// prefix. The result points into the argument's storage.
std::string_view LocalName(std::string_view name) {
  size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Only a prefixed attribute counts: i:nil="true" makes the element nil, a plain nil="true" does
// not. The first prefixed one decides.
bool IsNil(const pugi::xml_node& node) {
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    std::string_view name = attribute.name();
    if (LocalName(name) == "nil" && name != "nil") {
      std::string_view value = attribute.value();
      return value == "true" || value == "1";
    }
  }
  return false;
}

// Text of whitespace alone gives an empty view, which the number and boolean parsers reject. For "
// 12 " begin is 2 and the last kept index is 3, so two characters remain.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  size_t begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

// The first match wins and later duplicates are ignored. Without a match the empty node returned
// tests false.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view name) {
  for (const pugi::xml_node& child : node.children())
    if (child.type() == pugi::node_element && LocalName(child.name()) == name) return child;
  return {};
}

// Stricter than Child: an element of another name is an error instead of being passed over. Nodes
// that are not elements, such as layout text, are skipped.
template <class Fn>
void ForEachChild(const pugi::xml_node& node, std::string_view name, Fn&& fn) {
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    if (LocalName(child.name()) != name)
      Fail("unexpected element '" + std::string(child.name()) + "' in '" + std::string(node.name()) + "'");
    // The target vectors hold plain values, with no way to store a null among them.
    if (IsNil(child)) Fail("a list element of '" + std::string(node.name()) + "' is nil");
    fn(child);
  }
}

// --- Values of the XML schema types ---------------------------------------------

bool ParseBool(const pugi::xml_node& node) {
  std::string_view text = Trimmed(node.text().get());
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  Fail("'" + std::string(text) + "' in '" + std::string(node.name()) + "' is not a boolean");
}

int32_t ParseInt(const pugi::xml_node& node) {
  std::string_view text = Trimmed(node.text().get());
  // from_chars takes a minus sign but no plus, so one leading plus is removed: "+7" is read as
  // "7".
  std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
  int32_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops at the first character it cannot use, so the end check is what rejects
  // "12abc". A value out of range, such as 2147483648, comes back as an error.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    Fail("'" + std::string(text) + "' in '" + std::string(node.name()) + "' is not a 32-bit integer");
  return value;
}

template <class T>
T ParseFloating(const pugi::xml_node& node) {
  std::string_view text = Trimmed(node.text().get());
  if (text == "INF") return std::numeric_limits<T>::infinity();
  if (text == "-INF") return -std::numeric_limits<T>::infinity();
  if (text == "NaN") return std::numeric_limits<T>::quiet_NaN();
  std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
  T value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars also accepts words such as "inf" and "nan"; testing for a final letter rejects
  // these, while "1.5E3" ends in a digit and passes.
  bool isWord = !digits.empty() && (std::isalpha(static_cast<unsigned char>(digits.back())));
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || isWord)
    Fail("'" + std::string(text) + "' in '" + std::string(node.name()) + "' is not a number");
  return value;
}

// --- Records ---------------------------------------------------------------------

template <class T>
T Record(const pugi::xml_node& node);

void Field(const pugi::xml_node& node, float& out) { out = ParseFloating<float>(node); }
void Field(const pugi::xml_node& node, int32_t& out) { out = ParseInt(node); }
// Text is taken untrimmed, because spaces belong to a string's value.
void Field(const pugi::xml_node& node, std::string& out) { out = node.text().get(); }
void Field(const pugi::xml_node& node, std::vector<KeyframeSerializable>& out) {
  ForEachChild(node, RecordTraits<KeyframeSerializable>::shortName,
               [&](const pugi::xml_node& child) { out.push_back(Record<KeyframeSerializable>(child)); });
}

// Fields are looked up by name, so their order in the document does not matter and unknown
// elements are ignored. A missing or nil field stays as the construction of `record` left it.
template <class T>
T Record(const pugi::xml_node& node) {
  T record;
  ForEachField<T>([&](const auto& field) {
    pugi::xml_node child = Child(node, field.name);
    if (child && !IsNil(child)) Field(child, record.*(field.member));
  });
  return record;
}

// The branch is chosen at compile time from the element type; types other than these four scalars
// are read as records.
template <class T>
std::vector<T> List(const pugi::xml_node& node) {
  std::vector<T> out;
  ForEachChild(node, ListElementTraits<T>::xmlName, [&](const pugi::xml_node& child) {
    if constexpr (std::is_same_v<T, bool>) out.push_back(ParseBool(child));
    else if constexpr (std::is_same_v<T, int32_t>) out.push_back(ParseInt(child));
    else if constexpr (std::is_same_v<T, float>) out.push_back(ParseFloating<float>(child));
    else if constexpr (std::is_same_v<T, std::string>) out.push_back(child.text().get());
    else out.push_back(Record<T>(child));
  });
  return out;
}

// Checks the root element's name, then reads it as `type`.
Value Read(const pugi::xml_node& root, ValueType type) {
  // For lists the prefix goes in front of the element name: "ArrayOf" and "int" expect
  // "ArrayOfint".
  auto expect = [&](std::string_view name, std::string_view prefix = {}) {
    std::string expected = std::string(prefix) + std::string(name);
    if (LocalName(root.name()) != expected)
      Fail("expected the element '" + expected + "', found '" + std::string(root.name()) + "'");
  };
  // The pointer parameter only carries the type T, so the null pointers passed below are never
  // dereferenced. The name is checked before nil, so a nil root with the wrong name still fails.
  auto record = [&]<class T>(T*) -> Value {
    expect(RecordTraits<T>::shortName);
    if (IsNil(root)) return std::monostate{};
    return Record<T>(root);
  };
  // A nil root gives an empty Value, whereas a root without children gives an empty list.
  auto list = [&]<class T>(T*) -> Value {
    expect(ListElementTraits<T>::xmlName, "ArrayOf");
    if (IsNil(root)) return std::monostate{};
    return List<T>(root);
  };
  switch (type) {
    case ValueType::Bool:
      // The comma operator runs the name check before the parser. Scalars have no nil case: a nil
      // element without text fails in its parser.
      return expect("boolean"), ParseBool(root);
    case ValueType::Int:
      return expect("int"), ParseInt(root);
    case ValueType::Float:
      return expect("float"), ParseFloating<float>(root);
    case ValueType::Double:
      return expect("double"), ParseFloating<double>(root);
    case ValueType::String:
      expect("string");
      // Nil and empty differ: nil gives an empty Value, an element without text an empty string.
      return IsNil(root) ? Value() : Value(std::string(root.text().get()));
    case ValueType::BoolList:
      return list(static_cast<bool*>(nullptr));
    case ValueType::IntList:
      return list(static_cast<int32_t*>(nullptr));
    case ValueType::FloatList:
      return list(static_cast<float*>(nullptr));
    case ValueType::StringList:
      return list(static_cast<std::string*>(nullptr));
    case ValueType::KeyField:
      return record(static_cast<KeyField*>(nullptr));
    case ValueType::KeyFieldList:
      return list(static_cast<KeyField*>(nullptr));
    case ValueType::Float2:
      return record(static_cast<Float2*>(nullptr));
    case ValueType::Float3:
      return record(static_cast<Float3*>(nullptr));
    case ValueType::Float4:
      return record(static_cast<Float4*>(nullptr));
    case ValueType::Int2:
      return record(static_cast<Int2*>(nullptr));
    case ValueType::Int3:
      return record(static_cast<Int3*>(nullptr));
    case ValueType::Color4:
      return record(static_cast<Color4*>(nullptr));
    case ValueType::KeyframeSerializable:
      return record(static_cast<KeyframeSerializable*>(nullptr));
    case ValueType::AnimationCurveSerializable:
      return record(static_cast<AnimationCurveSerializable*>(nullptr));
    default:
      throw NotSupportedException("Type " + std::string(TypeName(type)) + " has no data-contract form");
  }
}

}  // namespace

Value ReadDataContractXml(std::span<const uint8_t> bytes, ValueType type) {
  if (bytes.size() > kMaxObjectStreamBytes)
    Fail("document of " + std::to_string(bytes.size()) + " bytes exceeds the limit of " +
         std::to_string(kMaxObjectStreamBytes));
  // The nodes and text views used while reading point into this document, so it must outlive Read;
  // the strings in the result are copies.
  pugi::xml_document document;
  // Text made only of whitespace is a value of its own (<string>  </string>
  // holds two spaces); whitespace between elements is layout and is dropped.
  pugi::xml_parse_result parsed =
      document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  // Malformed XML raises XmlException, while well-formed XML with unsuitable content raises
  // SerializationException through Fail.
  if (!parsed)
    throw XmlException("XML: " + std::string(parsed.description()) + " at offset " +
                       std::to_string(parsed.offset));
  return Read(document.document_element(), type);
}

}  // namespace Quillon::Serialization
