/*
 * Checks values against declared types, words those types for messages, and finds members by name.
 * Lookups and casts walk the base_ links from a type towards its root, so inherited members are
 * found only once those links are set. The checks and texts for operations apply the single-type
 * versions to each parameter.
 */
#include "engine/reflect/type_info.h"

#include "engine/scene/scene_object.h"

namespace engine {

std::string DisplayName(const Object& object) {
  if (auto* component = dynamic_cast<const Component*>(&object)) return component->gameObject().GetName();
  return object.GetName();
}

std::string Describe(const TypeDesc& type) {
  auto one = [&](ValueKind kind) {
    if (kind == ValueKind::ObjectRef && type.ref) return "reference to " + std::string(type.ref->name);
    return std::string(KindName(kind));
  };
  if (type.kind == ValueKind::Array) return "array of " + one(type.element);
  return one(type.kind);
}

bool Fits(const TypeDesc& type, const Value& value) {
  auto fitsOne = [&](ValueKind kind, const Value& v) {
    if (kind == ValueKind::Any) return true;
    if (kind == ValueKind::ObjectRef) {
      if (v.IsNone()) return true;  // a reference may be none
      const auto* ref = v.TryGet<Ref<Object>>();
      if (!ref) return false;
      const Object* object = ref->get();
      // A reference that holds no object fits too, as does a target without a declared class.
      return !object || !type.ref || type.ref->accepts(*object);
    }
    // Kinds must match exactly: an int value does not fit a float here.
    return v.kind() == kind;
  };
  if (type.kind != ValueKind::Array) return fitsOne(type.kind, value);
  const auto* items = value.TryGet<ValueArray>();
  if (!items) return false;
  // An empty array fits whatever the element kind, since no item can fail.
  for (const Value& item : *items)
    if (!fitsOne(type.element, item)) return false;
  return true;
}

std::string DescribeArguments(const OperationInfo& op) {
  if (op.parameters.empty()) return op.argument.kind == ValueKind::None ? "" : Describe(op.argument);
  std::string text;
  for (const TypeDesc& parameter : op.parameters) {
    if (!text.empty()) text += ", ";
    text += Describe(parameter);
  }
  return text;
}

bool Fits(const OperationInfo& op, const Value& argument) {
  // With no parameter list, the operation takes nothing or one argument, which may itself be an
  // array.
  if (op.parameters.empty()) return Fits(op.argument, argument);
  const auto* items = argument.TryGet<ValueArray>();
  if (!items || items->size() != op.parameters.size()) return false;
  for (size_t i = 0; i < items->size(); ++i)
    if (!Fits(op.parameters[i], (*items)[i])) return false;
  return true;
}

TypeInfo::TypeInfo(std::type_index type, std::string name, TypeCategory category)
    : type_(type), name_(std::move(name)), category_(category) {}

std::string_view TypeInfo::shortName() const {
  std::string_view n = name_;
  // Template arguments may hold "::" too; only look before the first '<'.
  size_t end = n.find('<');
  // For "A::B<C::D>" the search covers only "A::B", giving "B<C::D>". Without a '<', end is npos
  // and the whole name is searched.
  size_t colon = n.substr(0, end).rfind("::");
  return colon == std::string_view::npos ? n : n.substr(colon + 2);
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    if (t == &other) return true;
  return false;
}

std::unique_ptr<Object> TypeInfo::Create() const { return create_ ? create_() : nullptr; }

void* TypeInfo::Upcast(void* self, const TypeInfo& ancestor) const {
  const TypeInfo* t = this;
  while (t && t != &ancestor) {
    if (!t->toBase_) return nullptr;
    // Each step may shift the address, so it must use the cast of the current type before t moves
    // to the base.
    self = t->toBase_(self);
    t = t->base_;
  }
  return t ? self : nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& f : t->fields_)
      if (f->name == name) return f.get();
  return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view name, ValueKind argument) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& op : t->operations_)
      if (op->name == name && op->argument.kind == argument) return op.get();
  return nullptr;
}

bool TypeInfo::HasOperation(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& op : t->operations_)
      if (op->name == name) return true;
  return false;
}

}  // namespace engine
