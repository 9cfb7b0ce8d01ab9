#pragma once
// The object graph of a binary object stream as the reader finds it: every
// object by its id, member values and array elements as primitives, nulls or
// references to other objects. Nothing in it is trusted yet; the conversion
// to values checks types and references as it walks.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "framework/persistence/nrbf_format.h"

namespace Quillon::Serialization::Nrbf {

struct MemberTypeInfo {
  BinaryType type = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::None;  // Primitive and PrimitiveArray members
  std::string className;                          // SystemClass and Class members
};

struct ClassInfo {
  std::string name;
  int32_t libraryId = 0;  // 0: a system class
  std::vector<std::string> memberNames;
  std::vector<MemberTypeInfo> memberTypes;  // empty for records without member types
};

// A member value or array element.
struct Slot {
  enum class Kind : uint8_t { Null, Primitive, Reference, NullRun };
  Kind kind = Kind::Null;
  PrimitiveType primitive = PrimitiveType::None;
  // Primitive: the value's bits (integers widened, floats as their IEEE bits,
  // Char as its code point; Decimal keeps no value). Reference: the object id.
  // NullRun: how many elements are null.
  uint64_t data = 0;
};

struct ClassObject {
  std::shared_ptr<const ClassInfo> info;
  std::vector<Slot> members;
};

struct ArrayObject {
  BinaryType elementType = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::None;  // element type of a primitive array
  std::string elementClass;
  std::vector<int32_t> lengths;  // one per dimension
  int64_t count = 0;             // elements in all
  std::vector<uint8_t> raw;      // primitive arrays: the elements' bytes as stored
  std::vector<Slot> elements;    // other arrays (runs of nulls kept as one slot)
};

struct StringObject {
  std::string value;
};

using Object = std::variant<ClassObject, ArrayObject, StringObject>;

struct Graph {
  int32_t rootId = 0;
  std::vector<Object> objects;
  std::unordered_map<int32_t, size_t> index;  // object id -> position in objects
  std::unordered_map<int32_t, std::string> libraries;

  const Object* Find(int32_t id) const {
    auto it = index.find(id);
    return it == index.end() ? nullptr : &objects[it->second];
  }
};

}  // namespace Quillon::Serialization::Nrbf
