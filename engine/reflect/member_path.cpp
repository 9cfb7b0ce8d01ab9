/*
 * Finds a dotted field path once and replays it on instances as a series of pointer steps. Resolve
 * does the name lookups and stores the record fields to pass through, with a cast wherever a base
 * type declares the next field. Walk repeats those steps without names, and the read and write
 * calls apply the leaf field at the address it returns. Type and field descriptions are held by
 * pointer and must outlive the path.
 */
#include "engine/reflect/member_path.h"

namespace engine {

std::optional<MemberPath> MemberPath::Resolve(const TypeInfo& type, std::string_view path,
                                              std::string* error) {
  auto fail = [&](std::string message) -> std::optional<MemberPath> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  MemberPath result;
  result.type_ = &type;
  const TypeInfo* current = &type;
  size_t start = 0;
  while (true) {
    const size_t dot = path.find('.', start);
    const std::string_view name =
        path.substr(start, dot == std::string_view::npos ? path.size() - start : dot - start);
    const FieldInfo* field = current->FindField(name);
    if (!field) return fail(std::string(current->shortName()) + " has no field '" + std::string(name) + "'");
    // The owner of this field is what the previous step must cast to. For "stats.best" the first
    // pass sets firstOwner_ and adds the "stats" hop, and the second fills that hop's upcastTo
    // from "best", so no hop has a null target once the leaf is found.
    if (!result.firstOwner_) result.firstOwner_ = field->owner;
    else result.hops_.back().upcastTo = field->owner;
    if (dot == std::string_view::npos) {
      if (field->shape != FieldShape::Value)
        return fail("field '" + std::string(name) + "' of " + std::string(current->shortName()) +
                    " is not a value that can be read or written");
      result.leaf_ = field;
      return result;
    }
    if (field->shape != FieldShape::Record || !field->record)
      return fail("field '" + std::string(name) + "' of " + std::string(current->shortName()) +
                  " is not a record");
    result.hops_.push_back({field, field->record, nullptr});
    current = field->record;
    start = dot + 1;
  }
}

void* MemberPath::Walk(void* self) const {
  // Fields are reached from the type that declares them, so an inherited one needs the base
  // address first.
  if (firstOwner_ != type_) self = type_->Upcast(self, *firstOwner_);
  for (const Hop& hop : hops_) {
    self = hop.field->member(self);
    if (hop.upcastFrom != hop.upcastTo) self = hop.upcastFrom->Upcast(self, *hop.upcastTo);
  }
  return self;
}

void MemberPath::ReadFrom(const void* self, Value& out) const {
  leaf_->read(Walk(const_cast<void*>(self)), out);
}

bool MemberPath::WriteTo(void* self, const Value& value) const {
  return leaf_->writable() && leaf_->write(Walk(self), value);
}

bool MemberPath::Read(const Object& object, Value& out) const {
  if (!type_->IsInstance(object)) return false;
  ReadFrom(type_->FromObject(object), out);
  return true;
}

bool MemberPath::Write(Object& object, const Value& value) const {
  return type_->IsInstance(object) && WriteTo(type_->FromObject(object), value);
}

BoundMember::BoundMember(Object& object, MemberPath path) {
  // On a mismatch both members stay empty, so later reads and writes return false without testing
  // the type again.
  if (!path.type().IsInstance(object)) return;
  target_ = Ref<Object>(&object);
  path_ = std::move(path);
}

bool BoundMember::Read(Value& out) const {
  Object* object = target_.get();
  if (!object || !path_) return false;
  path_->ReadFrom(path_->type().FromObject(*object), out);
  return true;
}

bool BoundMember::Write(const Value& value) const {
  Object* object = target_.get();
  return object && path_ && path_->WriteTo(path_->type().FromObject(*object), value);
}

}  // namespace engine
