/*
 * Converts a parsed object graph into a Value. The class name of the root object selects the
 * target: a string, a boxed primitive, a list or one of the known record types. The converter then
 * fetches the members that target needs by name and follows references by id, checking the kind
 * and type of each slot on the way. The graph is only read, and a mismatch raises
 * SerializationException instead of giving a partial value.
 */
#include "framework/persistence/nrbf_reader.h"

#include <bit>
#include <string>
#include <string_view>

#include "framework/persistence/nrbf_parser.h"
#include "framework/persistence/record_traits.h"
#include "framework/values/serialize_errors.h"

namespace Quillon::Serialization {
namespace {

using namespace Nrbf;

[[noreturn]] void Fail(const std::string& what) { throw SerializationException("Object stream: " + what); }

// Undoes the parser's widening: an id of -3 is held as 4294967293 and comes back as -3.
int32_t IdOf(const Slot& slot) { return static_cast<int32_t>(static_cast<uint32_t>(slot.data)); }

// The element type named inside "List`1[[<type>, <library>]]".
std::string_view ListElementName(std::string_view className) {
  // The name must start with kListPrefix. For a list of "System.Int32, mscorlib, ..." the cut at
  // the first comma leaves "System.Int32"; a closing bracket ends a name given without a library.
  std::string_view rest = className.substr(kListPrefix.size());
  size_t end = rest.find_first_of(",]");
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

// Keeps a reference to the graph, which must outlive the converter.
class Converter {
 public:
  explicit Converter(const Graph& graph) : graph_(graph) {}

  Value Root() {
    // Dereferenced without a test, as ValueFromGraph has already made sure that the root exists.
    const Object& root = *graph_.Find(graph_.rootId);
    if (const auto* s = std::get_if<StringObject>(&root)) return s->value;
    if (std::holds_alternative<ArrayObject>(root)) Fail("a bare array is not a supported value");
    // Strings and arrays have been ruled out above, so this get cannot throw.
    const auto& object = std::get<ClassObject>(root);
    const std::string& name = object.info->name;
    if (name == "System.Boolean") return Primitive<bool>(Boxed(object), name);
    if (name == "System.Int32") return Primitive<int32_t>(Boxed(object), name);
    if (name == "System.Single") return Primitive<float>(Boxed(object), name);
    if (name == "System.Double") return Primitive<double>(Boxed(object), name);
    if (name.starts_with(kListPrefix)) return List(object);
    Value value;
    bool found = TryRecords<KeyField, Float2, Float3, Float4, Int2, Int3, Color4, KeyframeSerializable,
                            AnimationCurveSerializable>(object, value);
    if (!found) Fail("type '" + name + "' is not supported");
    return value;
  }

 private:
  // Searching by name makes the order of members in the stream irrelevant and lets extra ones pass
  // unnoticed. A missing member is an error, and of two with the same name the first counts. Names
  // and values run in parallel because the parser adds one value per name.
  const Slot& Member(const ClassObject& object, std::string_view name) {
    const auto& names = object.info->memberNames;
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return object.members[i];
    Fail(object.info->name + " has no member '" + std::string(name) + "'");
  }

  const Slot& Boxed(const ClassObject& object) { return Member(object, kBoxedValueMember); }

  template <class T>
  T Primitive(const Slot& slot, std::string_view where) {
    // Any T other than the first three is taken as double, so a new type needs its own branch here
    // and below.
    constexpr PrimitiveType expected = std::is_same_v<T, bool>      ? PrimitiveType::Boolean
                                       : std::is_same_v<T, int32_t> ? PrimitiveType::Int32
                                       : std::is_same_v<T, float>   ? PrimitiveType::Single
                                                                    : PrimitiveType::Double;
    // No conversion between number types takes place: an Int32 slot fails for a float field even
    // if the value would fit.
    if (slot.kind != Slot::Kind::Primitive || slot.primitive != expected)
      Fail("a value in " + std::string(where) + " is not of the expected primitive type");
    // The slot holds raw bits, so floating-point values are reinterpreted, not converted: a Single
    // with data 0x3FC00000 reads as 1.5.
    if constexpr (std::is_same_v<T, bool>) return slot.data != 0;
    else if constexpr (std::is_same_v<T, int32_t>)
      return static_cast<int32_t>(static_cast<uint32_t>(slot.data));
    else if constexpr (std::is_same_v<T, float>)
      return std::bit_cast<float>(static_cast<uint32_t>(slot.data));
    else return std::bit_cast<double>(slot.data);
  }

  const Object& Deref(const Slot& slot, std::string_view where) {
    // A null slot fails here as well, so callers that accept null must test for it first.
    if (slot.kind != Slot::Kind::Reference) Fail("a value in " + std::string(where) + " is not an object");
    const Object* object = graph_.Find(IdOf(slot));
    if (!object) Fail("reference to object " + std::to_string(IdOf(slot)) + " that is not in the stream");
    return *object;
  }

  // A string member: a null string reads as empty (as .NET leaves unset text fields).
  std::string String(const Slot& slot, std::string_view where) {
    if (slot.kind == Slot::Kind::Null) return {};
    const auto* s = std::get_if<StringObject>(&Deref(slot, where));
    if (!s) Fail("a value in " + std::string(where) + " is not a string");
    return s->value;
  }

  const ArrayObject& Array(const Slot& slot, std::string_view where) {
    const auto* array = std::get_if<ArrayObject>(&Deref(slot, where));
    if (!array || array->lengths.size() != 1)
      Fail("a value in " + std::string(where) + " is not a one-dimensional array");
    return *array;
  }

  // Calls fn(slot) for each of the first `count` elements; none may be null.
  template <class Fn>
  void ForEachElement(const ArrayObject& array, int64_t count, std::string_view where, Fn&& fn) {
    int64_t index = 0;
    for (const Slot& slot : array.elements) {
      // Stops before looking at slots past the count. A list of size 2 in an array of 4 has two
      // element slots and a run of two nulls, and that run is never reached.
      if (index >= count) break;
      if (slot.kind == Slot::Kind::Null || slot.kind == Slot::Kind::NullRun)
        Fail("element " + std::to_string(index) + " of " + std::string(where) + " is null");
      fn(slot);
      ++index;
    }
    // Also catches a primitive array used where objects are expected: its data is in raw and its
    // slot list is empty, so any count above zero fails.
    if (index < count) Fail(std::string(where) + " holds fewer elements than it claims");
  }

  template <class T>
  const ClassObject& RecordObject(const Slot& slot) {
    const auto* object = std::get_if<ClassObject>(&Deref(slot, RecordTraits<T>::typeName));
    // The name has to match exactly; the library the class was written under is not compared.
    if (!object || object->info->name != RecordTraits<T>::typeName)
      Fail("expected an object of type " + std::string(RecordTraits<T>::typeName));
    return *object;
  }

  template <class T>
  T Record(const ClassObject& object) {
    T record;
    // The C++ type of each listed member picks the Field overload, so a record with a member of a
    // new type needs another overload.
    ForEachField<T>([&](const auto& field) {
      Field(Member(object, field.name), record.*(field.member), RecordTraits<T>::typeName);
    });
    return record;
  }

  void Field(const Slot& slot, float& out, std::string_view where) { out = Primitive<float>(slot, where); }
  void Field(const Slot& slot, int32_t& out, std::string_view where) {
    out = Primitive<int32_t>(slot, where);
  }
  void Field(const Slot& slot, std::string& out, std::string_view where) { out = String(slot, where); }
  void Field(const Slot& slot, std::vector<KeyframeSerializable>& out, std::string_view where) {
    out.clear();
    // A null array reads as an empty one, while a null inside the array fails in ForEachElement.
    if (slot.kind == Slot::Kind::Null) return;
    const ArrayObject& array = Array(slot, where);
    ForEachElement(array, array.count, where, [&](const Slot& element) {
      out.push_back(Record<KeyframeSerializable>(RecordObject<KeyframeSerializable>(element)));
    });
  }

  template <class... Ts>
  bool TryRecords(const ClassObject& object, Value& out) {
    // The fold stops at the first matching name. Once a name matches, a bad member raises an
    // exception and no further type is tried. With no match, out is left untouched.
    return ((object.info->name == RecordTraits<Ts>::typeName ? (out = Record<Ts>(object), true) : false) ||
            ...);
  }

  Value List(const ClassObject& list) {
    const std::string& name = list.info->name;
    // The backing array may be longer than the list, with unused room at its end, so the number of
    // items comes from _size.
    const ArrayObject& items = Array(Member(list, "_items"), name);
    int32_t size = Primitive<int32_t>(Member(list, "_size"), name);
    // PrimitiveList indexes the raw bytes without further tests and relies on this bound.
    if (size < 0 || size > items.count) Fail("list size " + std::to_string(size) + " does not fit its array");
    std::string_view element = ListElementName(name);
    if (element == ListElementTraits<bool>::typeName) return PrimitiveList<bool>(items, size, name);
    if (element == ListElementTraits<int32_t>::typeName) return PrimitiveList<int32_t>(items, size, name);
    if (element == ListElementTraits<float>::typeName) return PrimitiveList<float>(items, size, name);
    if (element == ListElementTraits<std::string>::typeName) {
      std::vector<std::string> out;
      // A null element is refused before String sees it, so null reads as empty text only for a
      // record's string member, not in a list.
      ForEachElement(items, size, name, [&](const Slot& slot) { out.push_back(String(slot, name)); });
      return out;
    }
    if (element == ListElementTraits<KeyField>::typeName) {
      std::vector<KeyField> out;
      ForEachElement(items, size, name, [&](const Slot& slot) {
        out.push_back(Record<KeyField>(RecordObject<KeyField>(slot)));
      });
      return out;
    }
    Fail("lists of '" + std::string(element) + "' are not supported");
  }

  template <class T>
  std::vector<T> PrimitiveList(const ArrayObject& items, int32_t size, std::string_view where) {
    constexpr PrimitiveType primitive = ListElementTraits<T>::primitive;
    // Has to come before the loop: raw is filled only for primitive arrays, and the width used
    // below is right only if the element type matches.
    if (items.elementType != BinaryType::Primitive || items.primitive != primitive)
      Fail("the array of " + std::string(where) + " holds another element type");
    constexpr size_t width = FixedSize(primitive);
    std::vector<T> out(static_cast<size_t>(size));
    for (size_t i = 0; i < out.size(); ++i) {
      uint32_t bits = 0;
      // Element i starts at i * width. For floats, i = 1 covers raw[4] to raw[7], and the bytes 00
      // 00 80 3F there combine to 0x3F800000, which is 1.0.
      for (size_t b = 0; b < width; ++b) bits |= uint32_t{items.raw[i * width + b]} << (8 * b);
      if constexpr (std::is_same_v<T, bool>) out[i] = bits != 0;
      else if constexpr (std::is_same_v<T, int32_t>) out[i] = static_cast<int32_t>(bits);
      else out[i] = std::bit_cast<float>(bits);
    }
    return out;
  }

  const Graph& graph_;
};

}  // namespace

Value ValueFromGraph(const Nrbf::Graph& graph) {
  // Needed for graphs that did not come through ParseObjectStream, which makes the same check
  // itself.
  if (!graph.Find(graph.rootId)) Fail("the root object is not in the stream");
  return Converter(graph).Root();
}

// The temporary graph lives until the full expression ends, so the converter's reference to it
// stays valid throughout.
Value ReadObjectStream(std::span<const uint8_t> bytes) { return ValueFromGraph(ParseObjectStream(bytes)); }

}  // namespace Quillon::Serialization
