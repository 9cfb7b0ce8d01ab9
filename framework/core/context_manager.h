#pragma once
// Contexts: the object currently chosen in some part of the interface (the
// character picked on the selection screen, the entity a panel shows). A
// context manager holds it, tells its listeners whenever it changes, and
// (ContextManager) can remember it across launches.
//
//   selection.Set(Box(entity));                // listeners told; saved with saveOnChange
//   Entity* chosen = selection.GetContextObject<Entity>();
//
// Saved entries, `name` being the manager's asset name: "StoredContext" +
// name holds the value's text form (a key's id for keys), and
// "StoredContextType" + name the registry's type name of the value
// ("Quillon::Entity") or the text form's name of a plain value ("Int32").
// A stored type name that no longer resolves, or a stored value that cannot
// be read, leaves the context none with a warning.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/asset.h"
#include "engine/core/callback_list.h"
#include "framework/core/dynamic_value.h"
#include "framework/core/key_state.h"
#include "framework/values/any_value.h"

namespace Quillon {

class IContextManager {
 public:
  virtual ~IContextManager() = default;
  virtual engine::CallbackList<>& onContextChanged() = 0;
  // The current object or value; none when there is none.
  virtual AnyValue Context() const = 0;
  virtual void Set(const AnyValue& obj) = 0;
  virtual void Clear() = 0;

  // The context when it is a T, else the manager's fallback when that is a
  // T, else nothing.
  template <class T>
  std::optional<T> GetContext() const {
    if (std::optional<T> value = TypedValue<T>(Context())) return value;
    if (std::optional<AnyValue> fallback = FallbackContext()) return TypedValue<T>(*fallback);
    return std::nullopt;
  }
  // The same for engine objects: null when the context is no T.
  template <class T>
  T* GetContextObject() const {
    return GetContext<T*>().value_or(nullptr);
  }
  // With `obj` given, whether it is the context; with none, whether the
  // context is none.
  bool IsInContext(const AnyValue& obj) const;

 protected:
  // What GetContext answers when the context is not of the asked type.
  virtual std::optional<AnyValue> FallbackContext() const { return std::nullopt; }

 private:
  template <class T>
  static std::optional<T> TypedValue(const AnyValue& value) {
    if (IsNone(value)) return std::nullopt;
    return Unbox<T>(value);
  }
};

class IContextListener {
 public:
  virtual ~IContextListener() = default;
  virtual void ContextChanged(const AnyValue& obj) = 0;
};

// Whether two context values are the same: both none, the same engine
// object, or equal plain values.
bool SameContext(const AnyValue& a, const AnyValue& b);

// A plain in-memory holder; nothing is saved.
class ContextBasic : public engine::AssetOf<ContextBasic>, public IContextManager {
 public:
  AnyValue context;
  engine::CallbackList<> changed;

  engine::CallbackList<>& onContextChanged() override { return changed; }
  AnyValue Context() const override { return context; }
  void Set(const AnyValue& obj) override;
  void Clear() override;
  void SetUnityObject(engine::Object* obj) { Set(ObjectRef(obj)); }
  // Loaded: starts with none, and says so.
  void Awake() override { Clear(); }
};

namespace Context {

class ContextManager : public StateKey, public IContextManager {
 public:
  static constexpr std::string_view PREFS_PREFIX = "StoredContext";
  static constexpr std::string_view TYPE_PREFS_PREFIX = "StoredContextType";

  bool saveOnChange = false;
  bool useDefaultContext = false;
  bool defaultOverridesNull = true;
  DynamicValue defaultContext;
  AnyValue context;
  engine::CallbackList<> changed;

  using StateKey::StateKey;

  engine::CallbackList<>& onContextChanged() override { return changed; }
  // The set value; while nothing is set, the default when defaultOverridesNull.
  AnyValue Context() const override;
  // Sets, tells the listeners, then saves when saveOnChange.
  void Set(const AnyValue& obj) override;
  // Clears and tells the listeners; the saved entries stay.
  void Clear() override;

  // None, the listeners told, then the state key's initialisation (Load
  // when autoLoad).
  void Initialize() override;
  // Throws std::invalid_argument "Can not serialize an object of type <type>"
  // for a value that is neither a text-form value nor a key; nothing stored.
  void Save() override;
  void Load() override;
  using StateKey::Load;
  using StateKey::Save;

  std::string StoredValueKey() const { return std::string(PREFS_PREFIX) + GetName(); }
  std::string StoredTypeKey() const { return std::string(TYPE_PREFS_PREFIX) + GetName(); }

 protected:
  std::optional<AnyValue> FallbackContext() const override;

 private:
  AnyValue DefaultValue() const;
};

}  // namespace Context
}  // namespace Quillon
