#pragma once
// What the type registry knows about one registered type: its name, its
// base, how to create it, its fields and its invokable operations.
//
// Field and operation accessors work on an untyped instance pointer of the
// type that declared them: for engine objects `TypeInfo::FromObject` gives it,
// for nested records the parent field's `member` accessor does. Types are
// registered with TypeBuilder (engine/reflect/type_builder.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/reflect/value.h"

namespace engine {

class TypeInfo;

// What kind of thing a registered type (or a reference target) is.
enum class TypeCategory : uint8_t { Record, SceneObject, Component, Asset, Object };

// The class a reference field or argument points at.
struct RefTarget {
  std::type_index type;
  TypeCategory category;
  std::string_view name;
  bool (*accepts)(const Object&);
};

// The declared type of a value field or of an operation argument.
struct TypeDesc {
  ValueKind kind = ValueKind::None;
  ValueKind element = ValueKind::None;  // for arrays
  const RefTarget* ref = nullptr;       // for references and arrays of references
};

// The name messages use for an object: a component goes by its scene
// object's name.
std::string DisplayName(const Object& object);

// "float", "array of int", "reference to Spinner", "array of reference to Spinner".
std::string Describe(const TypeDesc& type);
// Whether a value of this kind (and, for references, this object) fits `type`.
bool Fits(const TypeDesc& type, const Value& value);

struct OperationInfo;
// What an operation takes: "" (nothing), "int", "int, float" (several).
std::string DescribeArguments(const OperationInfo& op);
// Whether `argument` fits the operation: for several parameters, an array
// with one fitting item per parameter.
bool Fits(const OperationInfo& op, const Value& argument);

enum class FieldShape : uint8_t {
  Value,        // read and written as one Value
  Record,       // a nested record with fields of its own
  RecordArray,  // a list of nested records
  // A list of records held by shared pointer, each of any registered type
  // derived from the list's record type (documents name each entry's type).
  TypedRecordArray,
  Reactions,  // a ReactionList
};

struct FieldInfo {
  std::string name;
  FieldShape shape = FieldShape::Value;
  const TypeInfo* owner = nullptr;  // the type that declared the field
  TypeDesc type;                    // shape Value

  // Shape Value. `write` is empty for a read-only field and answers false when
  // the value does not fit the field.
  std::function<void(const void* self, Value& out)> read;
  std::function<bool(void* self, const Value& value)> write;

  // Shapes Record, Reactions: the address of the member. RecordArray: the
  // list's length, a resize, and the address of one element.
  // TypedRecordArray: the same (the address is that of the element's own,
  // most derived type), and `append`, which adds a record made by
  // TypeInfo::CreateRecord given as `record` and as the list's record type.
  std::function<void*(void* self)> member;
  std::function<size_t(const void* self)> size;
  std::function<void(void* self, size_t count)> resize;
  std::function<void*(void* self, size_t index)> element;
  std::function<void(void* self, std::shared_ptr<void> record, void* asElement)> append;

  // Shapes Record, RecordArray: the record's type (linked by the registry).
  std::type_index recordIndex = typeid(void);
  const TypeInfo* record = nullptr;

  bool writable() const { return static_cast<bool>(write); }
};

struct OperationInfo {
  std::string name;
  const TypeInfo* owner = nullptr;
  // Kind None: the operation takes no argument. Kind Any: it takes any Value.
  // An operation with several parameters takes one array (kind Array) whose
  // items are its arguments in order, each of the type in `parameters`.
  TypeDesc argument;
  std::vector<TypeDesc> parameters;  // empty for no parameter or one

  // Calls the operation on `self`, which must be an instance of `owner`.
  // Answers false when the argument does not convert to the parameter.
  bool Invoke(Object& self, const Value& arg) const { return call(callable.get(), self, arg); }

  // One plain call into a thunk made for the registered callable (kept
  // small: reactions and messages call operations in the frame loop).
  bool (*call)(const void* callable, Object& self, const Value& argument) = nullptr;
  std::shared_ptr<const void> callable;
};

class TypeInfo {
 public:
  TypeInfo(std::type_index type, std::string name, TypeCategory category);
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  std::type_index type() const { return type_; }
  // The C++ name with its namespaces ("Quillon::Events::EventAgent"), and the
  // part after the last "::" ("EventAgent").
  const std::string& name() const { return name_; }
  std::string_view shortName() const;
  TypeCategory category() const { return category_; }
  const TypeInfo* base() const { return base_; }
  bool IsA(const TypeInfo& other) const;

  bool CanCreate() const { return static_cast<bool>(create_); }
  // A new default instance; null for abstract types and records.
  std::unique_ptr<Object> Create() const;
  // Records: a new default instance (the pointer is of this type), or null
  // for an abstract record or one that is not default-constructible.
  bool CanCreateRecord() const { return createRecord_ != nullptr; }
  std::shared_ptr<void> CreateRecord() const { return createRecord_ ? createRecord_() : nullptr; }

  // Whether `object` is an instance of this type (or of a derived type).
  bool IsInstance(const Object& object) const { return isInstance_ && isInstance_(object); }
  // The instance pointer of this type for `object`, which must be an instance.
  void* FromObject(Object& object) const { return fromObject_(object); }
  const void* FromObject(const Object& object) const { return fromObject_(const_cast<Object&>(object)); }
  // Converts an instance pointer of this type to one of `ancestor`.
  void* Upcast(void* self, const TypeInfo& ancestor) const;

  // Own members only, in registration order.
  const std::vector<std::unique_ptr<FieldInfo>>& fields() const { return fields_; }
  const std::vector<std::unique_ptr<OperationInfo>>& operations() const { return operations_; }

  // Look-ups through the base chain, own members first.
  const FieldInfo* FindField(std::string_view name) const;
  // The operation of that name taking exactly `argument` (None: no argument).
  const OperationInfo* FindOperation(std::string_view name, ValueKind argument) const;
  // Any operation of that name (for messages).
  bool HasOperation(std::string_view name) const;

 private:
  friend class TypeRegistry;
  template <class T>
  friend class TypeBuilder;

  std::type_index type_;
  std::string name_;
  TypeCategory category_;
  std::type_index baseIndex_ = typeid(void);
  const TypeInfo* base_ = nullptr;
  std::function<std::unique_ptr<Object>()> create_;
  std::shared_ptr<void> (*createRecord_)() = nullptr;
  bool (*isInstance_)(const Object&) = nullptr;
  void* (*fromObject_)(Object&) = nullptr;
  void* (*toBase_)(void*) = nullptr;
  std::vector<std::unique_ptr<FieldInfo>> fields_;
  std::vector<std::unique_ptr<OperationInfo>> operations_;
};

}  // namespace engine
