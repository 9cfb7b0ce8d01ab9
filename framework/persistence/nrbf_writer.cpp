#include "framework/persistence/nrbf_writer.h"

#include <bit>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "framework/persistence/nrbf_format.h"
#include "framework/persistence/record_traits.h"
#include "framework/values/serialize_errors.h"

namespace Quillon::Serialization {
namespace {

using namespace Nrbf;

// The largest array .NET makes; its lists never grow past it.
constexpr int64_t kMaxArrayLength = 0x7FEFFFFF;

// Capacity of a .NET List<T> that received `count` Adds after it was made
// empty: none at first, then 4, then doubling.
int32_t ListCapacity(size_t count) {
  if (count > static_cast<size_t>(kMaxArrayLength))
    throw NotSupportedException("A list of " + std::to_string(count) + " elements is too long to serialize");
  int64_t capacity = 0;
  while (capacity < static_cast<int64_t>(count)) {
    int64_t grown = capacity == 0 ? 4 : capacity * 2;
    if (grown > kMaxArrayLength) grown = kMaxArrayLength;
    capacity = grown;
  }
  return static_cast<int32_t>(capacity);
}

struct MemberType {
  MemberType(BinaryType t, PrimitiveType p = PrimitiveType::None, std::string c = {})
      : type(t), primitive(p), className(std::move(c)) {}
  BinaryType type;
  PrimitiveType primitive;
  std::string className;  // for Class members: an array of one of our records
};

template <class T>
MemberType MemberTypeOf() {
  if constexpr (std::is_same_v<T, float>) return {BinaryType::Primitive, PrimitiveType::Single};
  else if constexpr (std::is_same_v<T, int32_t>) return {BinaryType::Primitive, PrimitiveType::Int32};
  else if constexpr (std::is_same_v<T, std::string>) return {BinaryType::String};
  else if constexpr (std::is_same_v<T, std::vector<KeyframeSerializable>>)
    return {BinaryType::Class, PrimitiveType::None,
            std::string(RecordTraits<KeyframeSerializable>::typeName) + "[]"};
  else static_assert(sizeof(T) == 0, "field type has no stream layout");
}

template <class T>
constexpr std::string_view BoxedTypeName() {
  if constexpr (std::is_same_v<T, double>) return "System.Double";
  else return ListElementTraits<T>::typeName;
}

template <class T>
constexpr PrimitiveType BoxedPrimitive() {
  if constexpr (std::is_same_v<T, double>) return PrimitiveType::Double;
  else return ListElementTraits<T>::primitive;
}

template <class T>
std::string ListTypeName() {
  std::string_view library = std::is_same_v<T, KeyField> ? kQuillonLibrary : kSystemLibrary;
  std::string name(kListPrefix);
  name += ListElementTraits<T>::typeName;
  name += ", ";
  name += library;
  name += "]]";
  return name;
}

// About the size of the stream of `value`, so that the buffer is made once:
// growing it by doubling would copy it and leave up to half of it unused.
size_t EstimatedSize(const Value& value) {
  constexpr size_t kRecords = 512;  // header, class records, library, end
  return std::visit(
      [](const auto& v) -> size_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::vector<bool>>) return kRecords + v.size() * 2;
        else if constexpr (std::is_same_v<T, std::vector<int32_t>> || std::is_same_v<T, std::vector<float>>)
          return kRecords + v.size() * 8;  // the array has room up to the list's capacity
        else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          size_t size = kRecords + v.size() * 2;
          for (const std::string& s : v) size += s.size() + 7;
          return size;
        } else if constexpr (std::is_same_v<T, std::vector<KeyField>>) {
          size_t size = kRecords + v.size() * 10;
          for (const KeyField& k : v) size += k.name.size() + k.guid.size() + 30;
          return size;
        } else if constexpr (std::is_same_v<T, std::string>) return kRecords + v.size();
        else return kRecords;
      },
      value);
}

class StreamWriter {
 public:
  std::vector<uint8_t> Write(const Value& value) {
    out_.reserve(EstimatedSize(value));
    int32_t rootId = Schedule([this, &value](int32_t id) { WriteRoot(id, value); });
    U8(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
    I32(rootId);
    I32(-1);  // no header object
    I32(1);   // format version 1.0
    I32(0);
    // Objects referenced from a record follow it, in the order they were met.
    while (!queue_.empty()) {
      auto [id, write] = std::move(queue_.front());
      queue_.pop_front();
      write(id);
    }
    U8(static_cast<uint8_t>(RecordType::MessageEnd));
    return std::move(out_);
  }

 private:
  // --- Bytes (all little-endian) ---------------------------------------------
  void U8(uint8_t v) { out_.push_back(v); }
  void I32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                    static_cast<uint8_t>(u >> 24)};
    out_.insert(out_.end(), b, b + 4);
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Primitive(bool v) { U8(v ? 1 : 0); }
  void Primitive(int32_t v) { I32(v); }
  void Primitive(float v) { I32(static_cast<int32_t>(std::bit_cast<uint32_t>(v))); }
  void Primitive(double v) { U64(std::bit_cast<uint64_t>(v)); }
  // Length prefix: 7 bits a byte, low bits first, high bit set on all but the last.
  void LengthPrefixed(std::string_view s) {
    auto n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
      U8(static_cast<uint8_t>(n | 0x80));
      n >>= 7;
    }
    U8(static_cast<uint8_t>(n));
    out_.insert(out_.end(), s.begin(), s.end());
  }

  // --- Records ----------------------------------------------------------------
  // Ids are numbered as .NET's writer numbers them: every look-up of an
  // object uses up one id, also a look-up that finds an object written
  // before, unless it finds the very object looked up just before. A new
  // object takes the id its look-up used up.
  int32_t NewId() {
    previousId_ = nextId_++;
    return previousId_;
  }
  int32_t KnownId(int32_t id) {
    if (id != previousId_) ++nextId_;
    previousId_ = id;
    return id;
  }

  int32_t Schedule(std::function<void(int32_t)> write) {
    int32_t id = NewId();
    queue_.emplace_back(id, std::move(write));
    return id;
  }

  // Our library record, written once, just before the first record that
  // needs it. Later uses find it in a table of their own and look nothing up.
  int32_t Library() {
    if (library_ == 0) {
      library_ = NewId();
      U8(static_cast<uint8_t>(RecordType::BinaryLibrary));
      I32(library_);
      LengthPrefixed(kQuillonLibrary);
    }
    return library_;
  }

  // A class met before is written as a ClassWithId pointing at the first
  // object of that class, whose record carries the member list.
  bool ReuseClass(int32_t id, std::string_view className) {
    auto it = metadata_.find(std::string(className));
    if (it == metadata_.end()) return false;
    U8(static_cast<uint8_t>(RecordType::ClassWithId));
    I32(id);
    I32(it->second);
    return true;
  }

  void ClassRecord(int32_t id, std::string_view className, bool ours,
                   const std::vector<std::string_view>& names, const std::vector<MemberType>& types) {
    bool needsLibrary = ours;
    for (const MemberType& t : types) needsLibrary |= t.type == BinaryType::Class;
    if (needsLibrary) Library();
    metadata_.emplace(std::string(className), id);
    U8(static_cast<uint8_t>(ours ? RecordType::ClassWithMembersAndTypes
                                 : RecordType::SystemClassWithMembersAndTypes));
    I32(id);
    LengthPrefixed(className);
    I32(static_cast<int32_t>(names.size()));
    for (std::string_view name : names) LengthPrefixed(name);
    for (const MemberType& t : types) U8(static_cast<uint8_t>(t.type));
    for (const MemberType& t : types) {
      if (t.type == BinaryType::Primitive || t.type == BinaryType::PrimitiveArray) {
        U8(static_cast<uint8_t>(t.primitive));
      } else if (t.type == BinaryType::Class) {
        LengthPrefixed(t.className);
        I32(library_);
      }
    }
    if (ours) I32(library_);
  }

  void Reference(int32_t id) {
    U8(static_cast<uint8_t>(RecordType::MemberReference));
    I32(id);
  }

  void Nulls(int64_t count) {
    if (count <= 0) return;
    if (count == 1) {
      U8(static_cast<uint8_t>(RecordType::ObjectNull));
    } else if (count < 256) {
      U8(static_cast<uint8_t>(RecordType::ObjectNullMultiple256));
      U8(static_cast<uint8_t>(count));
    } else {
      U8(static_cast<uint8_t>(RecordType::ObjectNullMultiple));
      I32(static_cast<int32_t>(count));
    }
  }

  // A string is written in place the first time; equal strings after that
  // refer back to it (as the interned strings of .NET do).
  void StringValue(std::string_view s) {
    auto [it, inserted] = strings_.try_emplace(std::string(s), 0);
    if (!inserted) return Reference(KnownId(it->second));
    it->second = NewId();
    StringRecord(it->second, s);
  }

  void StringRecord(int32_t id, std::string_view s) {
    U8(static_cast<uint8_t>(RecordType::BinaryObjectString));
    I32(id);
    LengthPrefixed(s);
  }

  // --- Values -------------------------------------------------------------------
  void WriteRoot(int32_t id, const Value& value) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            throw NotSupportedException("Cannot serialize a value of type None");
          } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> ||
                               std::is_same_v<T, float> || std::is_same_v<T, double>) {
            Boxed(id, v);
          } else if constexpr (std::is_same_v<T, std::string>) {
            strings_.emplace(v, id);
            StringRecord(id, v);
          } else if constexpr (std::is_same_v<T, std::vector<bool>> ||
                               std::is_same_v<T, std::vector<int32_t>> ||
                               std::is_same_v<T, std::vector<float>>) {
            PrimitiveList(id, v);
          } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            StringList(id, v);
          } else if constexpr (std::is_same_v<T, std::vector<KeyField>>) {
            RecordList(id, v);
          } else if constexpr (requires { RecordTraits<T>::typeName; }) {
            Record(id, v);
          } else {
            throw NotSupportedException("Type " + std::string(TypeName(TypeOf(value))) +
                                        " must be replaced by its record before it is written");
          }
        },
        value);
  }

  template <class T>
  void Boxed(int32_t id, T v) {
    std::string_view name = BoxedTypeName<T>();
    if (!ReuseClass(id, name))
      ClassRecord(id, name, false, {kBoxedValueMember}, {{BinaryType::Primitive, BoxedPrimitive<T>()}});
    Primitive(v);
  }

  // The three serialised fields of List<T>: the backing array (with the
  // capacity .NET would have grown it to), the count and the change count
  // (one per Add).
  void ListRecord(int32_t id, const std::string& name, MemberType items, int32_t arrayId, size_t count) {
    if (!ReuseClass(id, name))
      ClassRecord(id, name, false, {"_items", "_size", "_version"},
                  {std::move(items),
                   {BinaryType::Primitive, PrimitiveType::Int32},
                   {BinaryType::Primitive, PrimitiveType::Int32}});
    Reference(arrayId);
    I32(static_cast<int32_t>(count));
    I32(static_cast<int32_t>(count));
  }

  template <class T>
  void PrimitiveList(int32_t id, const std::vector<T>& items) {
    constexpr PrimitiveType primitive = ListElementTraits<T>::primitive;
    int32_t capacity = ListCapacity(items.size());
    int32_t arrayId = Schedule([this, &items, capacity](int32_t aid) {
      U8(static_cast<uint8_t>(RecordType::ArraySinglePrimitive));
      I32(aid);
      I32(capacity);
      U8(static_cast<uint8_t>(primitive));
      out_.reserve(out_.size() + static_cast<size_t>(capacity) * FixedSize(primitive) + 1);
      for (T item : items) Primitive(item);
      out_.resize(out_.size() + (static_cast<size_t>(capacity) - items.size()) * FixedSize(primitive), 0);
    });
    ListRecord(id, ListTypeName<T>(), {BinaryType::PrimitiveArray, primitive}, arrayId, items.size());
  }

  void StringList(int32_t id, const std::vector<std::string>& items) {
    int32_t capacity = ListCapacity(items.size());
    strings_.reserve(strings_.size() + items.size());
    int32_t arrayId = Schedule([this, &items, capacity](int32_t aid) {
      U8(static_cast<uint8_t>(RecordType::ArraySingleString));
      I32(aid);
      I32(capacity);
      for (const std::string& item : items) StringValue(item);
      Nulls(capacity - static_cast<int64_t>(items.size()));
    });
    ListRecord(id, ListTypeName<std::string>(), {BinaryType::StringArray}, arrayId, items.size());
  }

  // An array of records: each element is its own object, referred to from the array.
  template <class T>
  void RecordArray(int32_t id, const std::vector<T>& items, int32_t length) {
    U8(static_cast<uint8_t>(RecordType::BinaryArray));
    I32(id);
    U8(static_cast<uint8_t>(BinaryArrayType::Single));
    I32(1);  // rank
    I32(length);
    U8(static_cast<uint8_t>(BinaryType::Class));
    LengthPrefixed(RecordTraits<T>::typeName);
    I32(Library());
    for (const T& item : items) Reference(Schedule([this, &item](int32_t eid) { Record(eid, item); }));
    Nulls(length - static_cast<int64_t>(items.size()));
  }

  void RecordList(int32_t id, const std::vector<KeyField>& items) {
    int32_t capacity = ListCapacity(items.size());
    Library();  // .NET numbers the library of the element type before the array
    int32_t arrayId = Schedule([this, &items, capacity](int32_t aid) { RecordArray(aid, items, capacity); });
    ListRecord(id, ListTypeName<KeyField>(),
               {BinaryType::Class, PrimitiveType::None, std::string(RecordTraits<KeyField>::typeName) + "[]"},
               arrayId, items.size());
  }

  template <class T>
  void Record(int32_t id, const T& record) {
    if (!ReuseClass(id, RecordTraits<T>::typeName)) {
      std::vector<std::string_view> names;
      std::vector<MemberType> types;
      ForEachField<T>([&](const auto& field) {
        using FieldT = std::decay_t<decltype(record.*(field.member))>;
        names.push_back(field.name);
        types.push_back(MemberTypeOf<FieldT>());
      });
      ClassRecord(id, RecordTraits<T>::typeName, true, names, types);
    }
    ForEachField<T>([&](const auto& field) { Member(record.*(field.member)); });
  }

  void Member(float v) { Primitive(v); }
  void Member(int32_t v) { Primitive(v); }
  void Member(const std::string& v) { StringValue(v); }
  void Member(const std::vector<KeyframeSerializable>& frames) {
    if (frames.size() > static_cast<size_t>(kMaxArrayLength))
      throw NotSupportedException("An array of " + std::to_string(frames.size()) +
                                  " elements is too long to serialize");
    auto length = static_cast<int32_t>(frames.size());
    Reference(Schedule([this, &frames, length](int32_t aid) { RecordArray(aid, frames, length); }));
  }

  std::vector<uint8_t> out_;
  int32_t nextId_ = 1;
  int32_t library_ = 0;
  int32_t previousId_ = 0;
  std::unordered_map<std::string, int32_t> strings_;
  std::unordered_map<std::string, int32_t> metadata_;
  std::deque<std::pair<int32_t, std::function<void(int32_t)>>> queue_;
};

}  // namespace

std::vector<uint8_t> WriteObjectStream(const Value& value) { return StreamWriter().Write(value); }

}  // namespace Quillon::Serialization
