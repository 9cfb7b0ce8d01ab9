#pragma once
// A field of a registered type found by name once and then read or written
// many times: "speed", or a path through nested records such as
// "stats.best". Reading into a Value that already holds the field's kind
// allocates nothing.
//
//   auto path = MemberPath::Resolve(*registry.Find<Player>(), "stats.best", &error);
//   BoundMember best(player, *path);
//   best.Read(value);  // every frame
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/type_info.h"

namespace engine {

class MemberPath {
 public:
  // Answers nothing, with the reason in `error` when given, when a name is
  // unknown, a step before the last is not a record, or the last is not a
  // value field.
  static std::optional<MemberPath> Resolve(const TypeInfo& type, std::string_view path,
                                           std::string* error = nullptr);

  const TypeInfo& type() const { return *type_; }
  const FieldInfo& field() const { return *leaf_; }
  const TypeDesc& valueType() const { return leaf_->type; }
  bool writable() const { return leaf_->writable(); }

  // Answer false when the object is not an instance of type() or (Write) the
  // field is read-only or the value does not fit.
  bool Read(const Object& object, Value& out) const;
  bool Write(Object& object, const Value& value) const;

  // The same on an instance pointer of type() (TypeInfo::FromObject for an
  // object; the address of the record for a record type).
  void ReadFrom(const void* self, Value& out) const;
  bool WriteTo(void* self, const Value& value) const;

 private:
  struct Hop {
    const FieldInfo* field;      // a record field
    const TypeInfo* upcastFrom;  // the record type, when the next field is declared in its base
    const TypeInfo* upcastTo;
  };
  void* Walk(void* self) const;

  const TypeInfo* type_ = nullptr;
  const TypeInfo* firstOwner_ = nullptr;  // the type that declares the first step
  std::vector<Hop> hops_;
  const FieldInfo* leaf_ = nullptr;
};

// A member path bound to one object, checked once when bound.
class BoundMember {
 public:
  BoundMember() = default;
  // Answers an unbound member when the object is not of the path's type.
  BoundMember(Object& object, MemberPath path);

  bool bound() const { return path_.has_value(); }
  // False when unbound or the object is gone.
  bool Read(Value& out) const;
  bool Write(const Value& value) const;
  Ref<Object> target() const { return target_; }

 private:
  Ref<Object> target_;
  std::optional<MemberPath> path_;
};

}  // namespace engine
