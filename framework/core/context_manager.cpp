/*
 * Holds the current context value, notifies listeners when it is set or cleared, and stores it in
 * the persistent data. ContextManager keeps what was set in `context`, while Context() may answer
 * with the default instead, and Save works from that answer. A saved context is two entries, a
 * type name and a text value; Load reads the type name first, because it decides how the text is
 * parsed. Load assigns `context` directly and does not invoke `changed`.
 */
#include "framework/core/context_manager.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "framework/persistence/persistent_data.h"
#include "framework/persistence/serialize.h"

namespace Quillon {

bool SameContext(const AnyValue& a, const AnyValue& b) {
  const bool aNone = IsNone(a), bNone = IsNone(b);
  // None is settled first, so the comparisons below only see two present values.
  if (aNone || bNone) return aNone && bNone;
  engine::Object* aObject = ObjectOf(a);
  engine::Object* bObject = ObjectOf(b);
  // Engine objects compare by identity. An object against a plain value is also decided here: one
  // pointer is null, so they differ.
  if (aObject || bObject) return aObject == bObject;
  return a == b;
}

bool IContextManager::IsInContext(const AnyValue& obj) const { return SameContext(obj, Context()); }

void ContextBasic::Set(const AnyValue& obj) {
  context = obj;
  changed.Invoke();
}

void ContextBasic::Clear() {
  context = std::monostate{};
  changed.Invoke();
}

namespace Context {
namespace {

// The registry's name of an engine object's type, or the text form's name.
std::string StoredTypeName(const AnyValue& value) {
  if (engine::Object* object = ObjectOf(value)) {
    if (const engine::TypeInfo* type = engine::TypeRegistry::Global().TypeOf(*object)) return type->name();
    return std::string(object->TypeName());
  }
  return TypeNameOf(value);
}

bool IsKeyType(const engine::TypeInfo& type) {
  const engine::TypeInfo* key = engine::TypeRegistry::Global().Find<Key>();
  // Find gives null when Key is not registered; no type then counts as a key type.
  return key && type.IsA(*key);
}

}  // namespace

AnyValue ContextManager::DefaultValue() const {
  try {
    return defaultContext.Value();
  } catch (const std::exception& e) {
    // An unreadable default is reported and treated as none, so the exception does not reach
    // callers of Context() or GetContext.
    engine::Log::Warning(GetName() + ": the default context cannot be read: " + e.what());
    return std::monostate{};
  }
}

AnyValue ContextManager::Context() const {
  if (!IsNone(context)) return context;
  if (defaultOverridesNull) return DefaultValue();
  return std::monostate{};
}

std::optional<AnyValue> ContextManager::FallbackContext() const {
  // Unlike defaultOverridesNull, which fills in for none inside Context(), this flag also lets
  // GetContext try the default when a context is set but has another type.
  if (!useDefaultContext) return std::nullopt;
  return DefaultValue();
}

void ContextManager::Set(const AnyValue& obj) {
  context = obj;
  changed.Invoke();
  // Saving comes last, so when Save throws for a value it cannot store, the context has already
  // changed and the listeners have been told.
  if (saveOnChange) Save();
}

void ContextManager::Clear() {
  context = std::monostate{};
  changed.Invoke();
}

void ContextManager::Initialize() {
  context = std::monostate{};
  // Listeners hear of the reset before the base class gets to load a stored value.
  changed.Invoke();
  StateKey::Initialize();
}

void ContextManager::Save() {
  const AnyValue value = Context();
  // Nothing is written for none, so entries from an earlier save survive. With
  // defaultOverridesNull, an unset context saves its default.
  if (IsNone(value)) return;
  std::optional<Serialization::Value> stored;
  // A key is stored as its id alone and a plain value in text form. Any other engine object leaves
  // `stored` empty and ends in the throw below, before either entry is written.
  if (auto* key = dynamic_cast<Key*>(ObjectOf(value))) stored = Serialization::Value(key->id);
  else if (!ObjectOf(value)) stored = ToSerialized(value);
  if (!stored) throw std::invalid_argument("Can not serialize an object of type " + StoredTypeName(value));
  const std::string text = Serialization::Serialize::Save(StoredValueKey(), *stored);
  PersistentData::SetString(StoredTypeKey(), StoredTypeName(value));
  if (debug) engine::Log::Info("Saved context: " + text);
}

void ContextManager::Load() {
  // Without a stored type there is nothing to restore, and the present context is kept.
  if (!PersistentData::HasKey(StoredTypeKey())) return;
  const std::string typeName = PersistentData::GetString(StoredTypeKey());
  try {
    if (const engine::TypeInfo* type = engine::TypeRegistry::Global().Find(typeName);
        type && IsKeyType(*type)) {
      Serialization::Value id =
          Serialization::Serialize::Load(StoredValueKey(), Serialization::ValueType::Int);
      const int32_t* keyId = std::get_if<int32_t>(&id);
      // A stored id that is not an int32, or that no key answers to, gives none without a warning.
      Key* key = keyId ? Key::GetKey(*keyId) : nullptr;
      context = key ? AnyValue(ObjectRef(key)) : AnyValue(std::monostate{});
    } else if (std::optional<Serialization::ValueType> plain = Serialization::ParseTypeName(typeName)) {
      context = FromSerialized(Serialization::Serialize::Load(StoredValueKey(), *plain));
    } else {
      engine::Log::Warning(GetName() + ": the stored context type '" + typeName +
                           "' names no known type; the context stays none");
      context = std::monostate{};
      return;
    }
  } catch (const std::exception& e) {
    engine::Log::Warning(GetName() + ": the stored context cannot be read (" + e.what() +
                         "); the context stays none");
    context = std::monostate{};
    return;
  }
  // Logs the type of Context(), which can be the default's when the loaded context is none.
  if (debug) engine::Log::Info("Loaded context: " + TypeNameOf(Context()));
}

}  // namespace Context
}  // namespace Quillon

using Quillon::ContextBasic;
using Quillon::Context::ContextManager;
namespace {
// Turns a reflected argument into a context value by trying each supported type in turn; an
// argument of any other type becomes none, so Set then acts like a clear.
Quillon::AnyValue FromArgument(const engine::Value& value) {
  if (const auto* object = value.TryGet<engine::Ref<engine::Object>>()) return Quillon::ObjectRef(*object);
  if (const auto* b = value.TryGet<bool>()) return *b;
  if (const auto* i = value.TryGet<int32_t>()) return *i;
  if (const auto* f = value.TryGet<float>()) return *f;
  if (const auto* s = value.TryGet<std::string>()) return *s;
  return std::monostate{};
}
}  // namespace

REFLECT_TYPE(ContextBasic, engine::Asset) {
  type.Operation("Set", [](ContextBasic& c, const engine::Value& v) { c.Set(FromArgument(v)); });
  type.Operation("SetUnityObject", [](ContextBasic& c, engine::Object* o) { c.SetUnityObject(o); });
  type.Operation("Clear", [](ContextBasic& c) { c.Clear(); });
}
REFLECT_TYPE(ContextManager, Quillon::StateKey) {
  type.Field("saveOnChange", &ContextManager::saveOnChange);
  type.Field("useDefaultContext", &ContextManager::useDefaultContext);
  type.Field("defaultOverridesNull", &ContextManager::defaultOverridesNull);
  type.Field("defaultContext", &ContextManager::defaultContext);
  type.Operation("Set", [](ContextManager& c, const engine::Value& v) { c.Set(FromArgument(v)); });
  type.Operation("Clear", [](ContextManager& c) { c.Clear(); });
  type.Operation("Save", [](ContextManager& c) { c.Save(); });
  type.Operation("Load", [](ContextManager& c) { c.Load(); });
}
