#pragma once
// The type registry: every component, asset and record type registers once
// (see REFLECT_TYPE in engine/reflect/type_builder.h) with its name, base,
// fields and operations. Look-ups by name happen when data is loaded or a
// handle is resolved, never per frame.
//
// The global registry holds the built-in types (Object, SceneObject,
// Component, Asset) and every REFLECT_TYPE of the program; registrations run
// the first time it is used, so the order of static initialisation between
// files does not matter.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/reflect/type_info.h"

namespace engine {

class TypeRegistry {
 public:
  static TypeRegistry& Global();

  TypeRegistry() = default;
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  // By full name ("engine::Component") or by short name ("Component") when
  // exactly one registered type has it. On failure answers null and, when
  // `error` is given, says why (unknown, or which types share the name).
  const TypeInfo* Find(std::string_view name, std::string* error = nullptr) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  // The registered type of the object's dynamic class; null when that class
  // is not registered.
  const TypeInfo* TypeOf(const Object& object) const;

  std::vector<const TypeInfo*> All() const;

  // A new default record of the type named `name`, which must be `base` or
  // derived from it and creatable: `record` owns it, `asBase` is its address
  // as `base`. On failure `record` is null and `error` says why.
  struct MadeRecord {
    std::shared_ptr<void> record;
    void* asBase = nullptr;
    const TypeInfo* type = nullptr;
  };
  MadeRecord MakeRecord(std::string_view name, const TypeInfo& base, std::string& error) const;

  // Used by TypeBuilder: adds a type (null when it is already registered)
  // and links bases and record fields of every type added so far.
  TypeInfo* Add(std::unique_ptr<TypeInfo> type);
  void Link();

 private:
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::type_index, TypeInfo*> byIndex_;
  std::map<std::string, TypeInfo*, std::less<>> byName_;
  std::multimap<std::string, TypeInfo*, std::less<>> byShortName_;
};

namespace detail {
// Queues a registration for the global registry (runs it at once when the
// registry is already built).
void QueueRegistration(std::function<void(TypeRegistry&)> registration);
}  // namespace detail

}  // namespace engine
