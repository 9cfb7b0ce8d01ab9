/*
 * Keeps one description per reflected type and answers look-ups by full name, short name or C++
 * type. Registrations made before the first call of Global() wait in a queue. That call creates
 * the registry, adds the built-in types, runs the queue and only then links bases and record
 * fields, so queued types may come in any order. A later registration runs and links at once, so
 * the types it names must already be present.
 */
#include "engine/reflect/type_registry.h"

#include <cstdlib>

#include <cxxabi.h>

#include "engine/core/log.h"

namespace engine {

namespace {
std::string DemangledNameOf(std::type_index type) {
  int status = 0;
  // Given no buffer, __cxa_demangle allocates the name with malloc, hence the free below, which
  // also accepts the null of a failed call.
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && raw ? raw : type.name();
  std::free(raw);
  return name;
}
}  // namespace

namespace detail {
void RegisterBuiltinTypes(TypeRegistry& registry);  // builtin_types.cpp

namespace {
// A function-local static is built on first use, so static initialisers of other files can queue
// into it at any time.
std::vector<std::function<void(TypeRegistry&)>>& Pending() {
  static std::vector<std::function<void(TypeRegistry&)>> pending;
  return pending;
}
TypeRegistry*& GlobalInstance() {
  static TypeRegistry* instance = nullptr;
  return instance;
}
}  // namespace

void QueueRegistration(std::function<void(TypeRegistry&)> registration) {
  if (TypeRegistry* global = GlobalInstance()) {
    registration(*global);
    global->Link();
    return;
  }
  Pending().push_back(std::move(registration));
}
}  // namespace detail

TypeRegistry& TypeRegistry::Global() {
  TypeRegistry*& instance = detail::GlobalInstance();
  if (!instance) {
    // Kept for the whole process: assets and handles point into it until exit.
    instance = new TypeRegistry();
    // The instance is set before any registration runs, so one that calls Global() or
    // QueueRegistration() reaches this registry instead of starting a second.
    detail::RegisterBuiltinTypes(*instance);
    std::vector<std::function<void(TypeRegistry&)>> pending;
    pending.swap(detail::Pending());
    for (auto& registration : pending) registration(*instance);
    instance->Link();
  }
  return *instance;
}

// The maps hold raw pointers, which stay valid while types_ grows because each TypeInfo has its
// own heap allocation. A duplicate is destroyed on return.
TypeInfo* TypeRegistry::Add(std::unique_ptr<TypeInfo> type) {
  if (byIndex_.count(type->type())) {
    Log::Error("Type " + type->name() + " is registered twice; the first registration is kept");
    return nullptr;
  }
  TypeInfo* info = type.get();
  types_.push_back(std::move(type));
  byIndex_[info->type()] = info;
  byName_[info->name()] = info;
  byShortName_.emplace(std::string(info->shortName()), info);
  return info;
}

// Safe to repeat: resolved entries are skipped. An unresolved one is reset to void after its
// report, so registering the missing type later does not link it.
void TypeRegistry::Link() {
  for (auto& type : types_) {
    if (!type->base_ && type->baseIndex_ != std::type_index(typeid(void))) {
      auto it = byIndex_.find(type->baseIndex_);
      if (it != byIndex_.end()) {
        type->base_ = it->second;
      } else {
        Log::Error("Type " + type->name() +
                   " names a base that is not registered: " + DemangledNameOf(type->baseIndex_));
        type->baseIndex_ = typeid(void);  // reported once
      }
    }
    for (auto& field : type->fields_) {
      if (field->record || field->recordIndex == std::type_index(typeid(void))) continue;
      auto it = byIndex_.find(field->recordIndex);
      if (it != byIndex_.end()) {
        field->record = it->second;
      } else {
        Log::Error("Field " + field->name + " of " + type->name() +
                   " holds a record type that is not registered: " + DemangledNameOf(field->recordIndex));
        field->recordIndex = typeid(void);
      }
    }
  }
}

const TypeInfo* TypeRegistry::Find(std::string_view name, std::string* error) const {
  if (auto it = byName_.find(name); it != byName_.end()) return it->second;
  // With a::Door and b::Door registered, "Door" gives a range of two and fails as ambiguous, while
  // "a::Door" was already found above.
  auto [first, last] = byShortName_.equal_range(name);
  if (first != last && std::next(first) == last) return first->second;
  if (error) {
    if (first == last) {
      *error = "unknown type '" + std::string(name) + "'";
    } else {
      *error = "type name '" + std::string(name) + "' is ambiguous (";
      for (auto it = first; it != last; ++it) *error += (it == first ? "" : ", ") + it->second->name();
      *error += "); use the full name";
    }
  }
  return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byIndex_.find(type);
  return it == byIndex_.end() ? nullptr : it->second;
}

// Matches the exact dynamic class; an unregistered subclass does not fall back to its registered
// base.
const TypeInfo* TypeRegistry::TypeOf(const Object& object) const {
  return Find(std::type_index(typeid(object)));
}

TypeRegistry::MadeRecord TypeRegistry::MakeRecord(std::string_view name, const TypeInfo& base,
                                                  std::string& error) const {
  MadeRecord made;
  made.type = Find(name, &error);
  if (!made.type) return made;
  if (!made.type->IsA(base) || !made.type->CanCreateRecord()) {
    error = std::string(made.type->shortName()) + " is not a " + std::string(base.shortName()) +
            " that can be created";
    // The type stays set on this path, so callers must test `record` to detect failure.
    return made;
  }
  made.record = made.type->CreateRecord();
  made.asBase = made.type->Upcast(made.record.get(), base);
  return made;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> all;
  for (auto& t : types_) all.push_back(t.get());
  return all;
}

}  // namespace engine
