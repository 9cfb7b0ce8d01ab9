/*
 * Turns the bytes of a binary object stream into a Graph in one forward pass. Run checks the
 * header and then takes top-level records until the end record. ObjectRecord and ValueRecord call
 * each other for objects written inside members or array elements. They share one cursor, a
 * running count of values, and a table of class layouts that later records refer back to by id.
 * References are stored as ids without looking up their targets, which may come later in the
 * stream; here only the root is checked to exist.
 */
#include "framework/persistence/nrbf_parser.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "framework/values/serialize_errors.h"

namespace Quillon::Serialization {
namespace {

using namespace Nrbf;

// Must list the same types as the cases of ObjectRecord, whose default fails. The value may be a
// raw byte that matches no enumerator, and the default here turns that away too.
bool IsObjectRecord(RecordType type) {
  switch (type) {
    case RecordType::ClassWithId:
    case RecordType::SystemClassWithMembers:
    case RecordType::ClassWithMembers:
    case RecordType::SystemClassWithMembersAndTypes:
    case RecordType::ClassWithMembersAndTypes:
    case RecordType::BinaryObjectString:
    case RecordType::BinaryArray:
    case RecordType::ArraySinglePrimitive:
    case RecordType::ArraySingleObject:
    case RecordType::ArraySingleString:
      return true;
    default:
      return false;
  }
}

// Serves one stream: Run moves the finished graph out, so a second Run on the same object would
// not start clean.
class Parser {
 public:
  explicit Parser(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  Graph Run() {
    if (bytes_.size() > kMaxObjectStreamBytes)
      Fail("stream of " + std::to_string(bytes_.size()) + " bytes exceeds the limit of " +
           std::to_string(kMaxObjectStreamBytes));
    // The empty test comes first because the next one reads byte 0. That byte is consumed by hand
    // below, where the cursor starts at 1.
    if (bytes_.empty() || bytes_[0] != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
      Fail("not an object stream (no header record)");
    pos_ = 1;
    graph_.rootId = I32();
    I32();  // header object id: not used
    int32_t major = I32();
    int32_t minor = I32();
    if (major != 1 || minor != 0)
      Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
    // Nulls, references and typed primitives mean something only as a member or element, so at
    // this level they are refused along with unknown codes.
    while (true) {
      if (pos_ == bytes_.size()) Fail("truncated stream (no end record)");
      auto type = static_cast<RecordType>(U8());
      if (type == RecordType::MessageEnd) break;  // anything after the end is not read
      if (type == RecordType::BinaryLibrary) {
        Library();
      } else if (IsObjectRecord(type)) {
        ObjectRecord(type, 0);
      } else {
        Fail("unexpected record type " + std::to_string(static_cast<int>(type)));
      }
    }
    // Can only be checked after the loop, as the root may be defined by any record. The reader
    // relies on it when it looks up the root.
    if (!graph_.Find(graph_.rootId))
      throw SerializationException("Object stream: the root object " + std::to_string(graph_.rootId) +
                                   " is not in the stream");
    return std::move(graph_);
  }

 private:
  // The position is where the cursor stands, which for a rejected value is usually just past the
  // bytes that held it.
  [[noreturn]] void Fail(const std::string& what) const {
    throw SerializationException("Object stream: " + what + " at byte " + std::to_string(pos_));
  }

  // Cannot wrap below zero, because the cursor moves only after Need has confirmed the bytes are
  // there.
  size_t Remaining() const { return bytes_.size() - pos_; }

  // Compares against what is left instead of adding n to the cursor, so a huge n cannot overflow
  // the test.
  void Need(uint64_t n) const {
    if (n > Remaining()) Fail("truncated stream");
  }

  // Counts every object, member and element against the stream's limit.
  void Spend(uint64_t n) {
    // A class record with three primitive members costs 3 for its names, 3 for its values and 1
    // for the object, 7 in all. A later ClassWithId record of that class costs only 4.
    values_ += n;
    if (values_ > kMaxObjectStreamValues)
      Fail("more than " + std::to_string(kMaxObjectStreamValues) + " values in one stream");
  }

  uint8_t U8() {
    Need(1);
    return bytes_[pos_++];
  }

  // Assembles little-endian bytes whatever the host's byte order: 2C 01 00 00 gives 0x2C + 0x100 =
  // 300. The size must be at most 8, and the result is not sign-extended.
  uint64_t Fixed(size_t size) {
    Need(size);
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) v |= uint64_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += size;
    return v;
  }

  int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(Fixed(4))); }

  // A count or length: never negative, and (since each item takes at least
  // `minItemBytes`) never more than the bytes that remain can hold.
  int32_t Count(const char* what, size_t minItemBytes) {
    int32_t n = I32();
    if (n < 0) Fail(std::string("negative ") + what + " " + std::to_string(n));
    // The product is taken in 64 bits so that it cannot wrap. Callers pass 0 for minItemBytes when
    // the bytes per item are not yet known or when a few bytes can stand for many items, as a run
    // of nulls does; they must then bound their allocations themselves.
    if (minItemBytes > 0 && static_cast<uint64_t>(n) * minItemBytes > Remaining())
      Fail(std::string(what) + " " + std::to_string(n) + " is more than the stream holds");
    return n;
  }

  // Length-prefixed UTF-8 text: 7 bits of length a byte, at most 5 bytes.
  std::string String() {
    uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
      uint8_t b = U8();
      // The fifth byte may add only three bits, which keeps the length within 31 bits. A
      // continuation bit there also makes the byte exceed 0x07, so the loop ends by the fifth
      // byte. As an example of the sum, AC 02 gives 0x2C + (2 << 7) = 300.
      if (shift == 28 && b > 0x07) Fail("string length out of range");
      length |= uint32_t{b & 0x7Fu} << shift;
      if (!(b & 0x80)) break;
    }
    Need(length);
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return s;
  }

  // Once a code has passed here, FixedSize is 0 only for Char and Decimal, and PrimitiveValue and
  // PrimitiveElements depend on that.
  PrimitiveType PrimitiveCode() {
    auto type = static_cast<PrimitiveType>(U8());
    if (!IsValuePrimitive(type)) Fail("invalid primitive type " + std::to_string(static_cast<int>(type)));
    return type;
  }

  // One UTF-8 encoded character; answers its code point.
  uint32_t Utf8Char() {
    uint8_t lead = U8();
    if (lead < 0x80) return lead;
    int extra = lead >= 0xC2 && lead <= 0xDF   ? 1
                : lead >= 0xE0 && lead <= 0xEF ? 2
                : lead >= 0xF0 && lead <= 0xF4 ? 3
                                               : -1;
    if (extra < 0) Fail("invalid UTF-8 character");
    // The mask keeps the payload bits of the lead byte: five, four or three of them for one, two
    // or three further bytes. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
    uint32_t cp = lead & (0x3Fu >> extra);
    for (int i = 0; i < extra; ++i) {
      uint8_t b = U8();
      if ((b & 0xC0) != 0x80) Fail("invalid UTF-8 character");
      cp = (cp << 6) | (b & 0x3Fu);
    }
    return cp;
  }

  uint64_t PrimitiveValue(PrimitiveType type) {
    if (type == PrimitiveType::Char) return Utf8Char();
    if (type == PrimitiveType::Decimal) {
      String();  // decimals are kept as text in the stream; no value here reads them
      return 0;
    }
    // Signed values arrive zero-extended: an Int16 of -1 is stored as 65535, so whoever reads the
    // slot has to narrow it back using its primitive type.
    return Fixed(FixedSize(type));
  }

  // Runs after the object's contents have been read, so nested objects stand before their
  // container in the list. Positions therefore say nothing about nesting, and lookups go through
  // the index by id.
  void AddObject(int32_t id, Object object) {
    Spend(1);
    if (!graph_.index.emplace(id, graph_.objects.size()).second)
      Fail("object id " + std::to_string(id) + " is defined twice");
    graph_.objects.push_back(std::move(object));
  }

  void Library() {
    int32_t id = I32();
    std::string name = String();
    Spend(1);
    if (!graph_.libraries.emplace(id, std::move(name)).second)
      Fail("library id " + std::to_string(id) + " is defined twice");
  }

  // A library has to be defined before the first class that names it, which is why ValueRecord
  // also accepts library records ahead of a nested object.
  int32_t LibraryId() {
    int32_t id = I32();
    if (!graph_.libraries.contains(id)) Fail("library id " + std::to_string(id) + " is not defined");
    return id;
  }

  // Member names (each at least its one length byte).
  std::shared_ptr<ClassInfo> ClassHeader() {
    auto info = std::make_shared<ClassInfo>();
    info->name = String();
    int32_t count = Count("member count", 1);
    Spend(static_cast<uint64_t>(count));
    info->memberNames.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) info->memberNames.push_back(String());
    return info;
  }

  void MemberTypes(ClassInfo& info) {
    size_t count = info.memberNames.size();
    // The check in ClassHeader was made before the names were read, so the count is tested again
    // against the bytes left for one type code per member.
    Need(count);
    info.memberTypes.resize(count);
    for (MemberTypeInfo& t : info.memberTypes) {
      uint8_t code = U8();
      if (code > static_cast<uint8_t>(BinaryType::PrimitiveArray))
        Fail("invalid member type " + std::to_string(code));
      t.type = static_cast<BinaryType>(code);
    }
    // The stream holds all the type codes first and then the extra data in the same order, so the
    // two loops cannot be merged.
    for (MemberTypeInfo& t : info.memberTypes) AdditionalInfo(t);
  }

  // Has to consume exactly the bytes that belong to the type, or every later read would be out of
  // step. The types under default carry no extra data.
  void AdditionalInfo(MemberTypeInfo& t) {
    switch (t.type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        t.primitive = PrimitiveCode();
        break;
      case BinaryType::SystemClass:
        t.className = String();
        break;
      case BinaryType::Class:
        t.className = String();
        // Read to move past the id and to check that the library exists; the id itself is not
        // kept.
        LibraryId();
        break;
      default:
        break;
    }
  }

  // Reads one record of the kinds that define an object; answers its id.
  int32_t ObjectRecord(RecordType type, int depth) {
    // Top-level objects are at depth 0 and each nested one adds 1. The limit bounds the recursion
    // between this method and ValueRecord, and so the use of the call stack.
    if (depth > kMaxObjectStreamDepth)
      Fail("objects nested deeper than " + std::to_string(kMaxObjectStreamDepth));
    int32_t id = I32();
    switch (type) {
      case RecordType::ClassWithId: {
        int32_t metadataId = I32();
        // The id is that of an earlier object whose record spelled out the class. Objects read
        // through this case are not entered in the table, so they cannot be named as the source of
        // a layout.
        auto it = metadata_.find(metadataId);
        if (it == metadata_.end()) Fail("class metadata " + std::to_string(metadataId) + " is not defined");
        ClassBody(id, it->second, depth);
        break;
      }
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes: {
        auto info = ClassHeader();
        if (type == RecordType::SystemClassWithMembersAndTypes ||
            type == RecordType::ClassWithMembersAndTypes)
          MemberTypes(*info);
        // The library id follows the member types in the stream, so it must be read after them.
        if (type == RecordType::ClassWithMembers || type == RecordType::ClassWithMembersAndTypes)
          info->libraryId = LibraryId();
        // Registered before the body is read, since an object nested in the members may already
        // use this layout, as a node holding another node of its class does. A repeated id
        // replaces the entry here but then fails in AddObject.
        metadata_[id] = info;
        ClassBody(id, std::move(info), depth);
        break;
      }
      case RecordType::BinaryObjectString:
        AddObject(id, StringObject{String()});
        break;
      case RecordType::ArraySinglePrimitive: {
        ArrayObject array;
        // The length is not bounded yet because the element size comes next; PrimitiveElements
        // checks it against the bytes left before copying.
        array.count = Count("array length", 0);
        array.lengths = {static_cast<int32_t>(array.count)};
        array.elementType = BinaryType::Primitive;
        array.primitive = PrimitiveCode();
        PrimitiveElements(array);
        AddObject(id, std::move(array));
        break;
      }
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: {
        ArrayObject array;
        array.count = Count("array length", 0);
        array.lengths = {static_cast<int32_t>(array.count)};
        array.elementType = type == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
        Elements(array, depth);
        AddObject(id, std::move(array));
        break;
      }
      case RecordType::BinaryArray:
        AddObject(id, GeneralArray(depth));
        break;
      default:
        Fail("unexpected record type " + std::to_string(static_cast<int>(type)));
    }
    return id;
  }

  void ClassBody(int32_t id, std::shared_ptr<const ClassInfo> info, int depth) {
    ClassObject object;
    size_t count = info->memberNames.size();
    Need(count);  // every member value takes at least one byte
    Spend(count);
    object.members.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      // A member typed as primitive is stored as bare bytes without a record code. Members of
      // other types, or of a class given without types, are full records. Confusing the two would
      // misread the rest of the stream.
      const MemberTypeInfo* t = info->memberTypes.empty() ? nullptr : &info->memberTypes[i];
      if (t && t->type == BinaryType::Primitive) {
        object.members.push_back({Slot::Kind::Primitive, t->primitive, PrimitiveValue(t->primitive)});
      } else {
        object.members.push_back(ValueRecord(depth, false));
      }
    }
    object.info = std::move(info);
    AddObject(id, std::move(object));
  }

  ArrayObject GeneralArray(int depth) {
    ArrayObject array;
    uint8_t kind = U8();
    if (kind > static_cast<uint8_t>(BinaryArrayType::RectangularOffset))
      Fail("invalid array kind " + std::to_string(kind));
    auto arrayType = static_cast<BinaryArrayType>(kind);
    // Each dimension's length takes four bytes, hence the 4.
    int32_t rank = Count("array rank", 4);
    if (rank < 1 || rank > 32) Fail("array rank " + std::to_string(rank) + " out of range");
    int64_t count = 1;
    for (int32_t i = 0; i < rank; ++i) {
      int32_t length = Count("array length", 0);
      array.lengths.push_back(length);
      count *= length;
      // Tested in every round so that the next product of two values below 2^31 still fits in 64
      // bits. Lengths 3 and 4 give a count of 12.
      if (count > std::numeric_limits<int32_t>::max()) Fail("array holds too many elements");
    }
    array.count = count;
    if (arrayType == BinaryArrayType::SingleOffset || arrayType == BinaryArrayType::JaggedOffset ||
        arrayType == BinaryArrayType::RectangularOffset) {
      // The bounds must still be read, as the element type comes right after them.
      for (int32_t i = 0; i < rank; ++i) I32();  // lower bounds: not used
    }
    MemberTypeInfo element;
    uint8_t code = U8();
    if (code > static_cast<uint8_t>(BinaryType::PrimitiveArray))
      Fail("invalid element type " + std::to_string(code));
    element.type = static_cast<BinaryType>(code);
    AdditionalInfo(element);
    array.elementType = element.type;
    array.primitive = element.primitive;
    array.elementClass = std::move(element.className);
    if (array.elementType == BinaryType::Primitive) {
      PrimitiveElements(array);
    } else {
      Elements(array, depth);
    }
    return array;
  }

  void PrimitiveElements(ArrayObject& array) {
    size_t start = pos_;
    if (size_t size = FixedSize(array.primitive); size > 0) {
      Need(static_cast<uint64_t>(array.count) * size);
      pos_ += static_cast<size_t>(array.count) * size;
    } else {
      Need(static_cast<uint64_t>(array.count));  // each takes at least one byte
      for (int64_t i = 0; i < array.count; ++i) PrimitiveValue(array.primitive);
    }
    // Keeps the elements in their little-endian stream form, so the reader decodes them by width.
    // The copy lets the graph outlive the input buffer.
    array.raw.assign(bytes_.begin() + static_cast<ptrdiff_t>(start),
                     bytes_.begin() + static_cast<ptrdiff_t>(pos_));
    // The array is charged one value here however long it is, since its copy cannot be larger than
    // the bytes it was read from.
    Spend(1);
  }

  // Elements of an array of objects: records, with runs of nulls kept as one slot.
  void Elements(ArrayObject& array, int depth) {
    // Room for the elements, and for the objects they define in place (each
    // takes at least six bytes), as far as the bytes that remain can hold them.
    const auto count = static_cast<size_t>(array.count);
    // The declared count alone may not size this: a null run of five bytes can cover a huge array.
    // Each slot does take at least one byte of the stream, which gives the second bound.
    array.elements.reserve(std::min(count, Remaining()));
    const size_t objects = graph_.objects.size() + std::min(count, Remaining() / 6);
    graph_.objects.reserve(objects);
    graph_.index.reserve(objects);
    int64_t filled = 0;
    while (filled < array.count) {
      Slot slot = ValueRecord(depth, true);
      if (slot.kind == Slot::Kind::NullRun) {
        // For an array of five, one object and a run of four fill it exactly and leave two slots;
        // a run of five after that object fails. The slot count can thus be smaller than the
        // array's count.
        if (slot.data > static_cast<uint64_t>(array.count - filled)) Fail("run of nulls overruns the array");
        filled += static_cast<int64_t>(slot.data);
      } else {
        ++filled;
      }
      Spend(1);
      array.elements.push_back(slot);
    }
  }

  // A member value or array element given as a record.
  Slot ValueRecord(int depth, bool inArray) {
    while (true) {
      auto type = static_cast<RecordType>(U8());
      switch (type) {
        case RecordType::BinaryLibrary:
          Library();
          continue;  // may precede the object that uses it
        case RecordType::ObjectNull:
          return {Slot::Kind::Null};
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
          if (!inArray) Fail("run of nulls outside an array");
          int64_t n = type == RecordType::ObjectNullMultiple256 ? U8() : I32();
          // The 32-bit form can be negative. Refusing zero and below makes the unsigned cast
          // correct and ensures that every slot moves Elements forward.
          if (n <= 0) Fail("empty run of nulls");
          return {Slot::Kind::NullRun, PrimitiveType::None, static_cast<uint64_t>(n)};
        }
        case RecordType::MemberReference:
          // Goes through uint32_t so that a negative id is not sign-extended into the 64-bit
          // field.
          return {Slot::Kind::Reference, PrimitiveType::None, static_cast<uint32_t>(I32())};
        case RecordType::MemberPrimitiveTyped: {
          PrimitiveType primitive = PrimitiveCode();
          return {Slot::Kind::Primitive, primitive, PrimitiveValue(primitive)};
        }
        default:
          if (!IsObjectRecord(type)) Fail("unexpected record type " + std::to_string(static_cast<int>(type)));
          // The nested object goes into the graph and only its id comes back, so later code sees
          // no difference between an object written in place and one referred to.
          return {Slot::Kind::Reference, PrimitiveType::None,
                  static_cast<uint32_t>(ObjectRecord(type, depth + 1))};
      }
    }
  }

  // A view of the caller's buffer, which must stay alive while Run works.
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  uint64_t values_ = 0;
  Graph graph_;
  // Keyed by the id of the object whose record defined the class. The layouts are shared with the
  // objects that use them and live on in the graph.
  std::unordered_map<int32_t, std::shared_ptr<const ClassInfo>> metadata_;
};

}  // namespace

Nrbf::Graph ParseObjectStream(std::span<const uint8_t> bytes) { return Parser(bytes).Run(); }

}  // namespace Quillon::Serialization
