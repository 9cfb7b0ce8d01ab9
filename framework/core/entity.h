#pragma once
// Entities: keys that carry typed values by string key (with a parent to
// fall back to), a description and an unlock state kept in the preference
// store under "Unlocked" + id. Scene objects that represent an entity
// register with it; entities take part in profile save data and can be
// patched by a newer copy of themselves.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/core/log.h"
#include "framework/core/dynamic_value.h"
#include "framework/core/key.h"
#include "framework/persistence/save_data.h"

namespace engine {
class SceneObject;
}

namespace Quillon {

class Entity : public Key, public ISaveData {
 public:
  static constexpr std::string_view PREFS_PREFIX = "Unlocked";

  bool hasSaveData = false;
  engine::Ref<Entity> parent;
  bool unlockedByDefault = true;
  std::string description;
  std::vector<DynamicValueData> data;  // the authored values
  // The run-time values. A key field stays one here and is read as the key
  // it refers to, so that a value loaded before the keys registered finds
  // its key once they have.
  std::unordered_map<std::string, AnyValue> information;

  using Key::Key;

  // Serialisation callbacks. After loading, the run-time values are rebuilt
  // from `data` in order (an empty key is skipped, a repeated key keeps its
  // first value). A value whose text cannot be decoded throws to the loader.
  virtual void OnBeforeSerialize() {}
  virtual void OnAfterDeserialize();
  // Authored data: the after-load step runs once the document's fields are
  // written; a value that cannot be decoded fails the document at `data`.
  bool OnFieldsWritten(std::string& field, std::string& message) override;

  bool HasSaveData() const override { return hasSaveData; }
  // data[PrefsKey] = (Name, the stored unlock integer).
  void GetSaveData(SaveDataMap& saveData) override;
  // Stores the map's unlock integer, or the default when the map lacks it.
  void SetSaveData(const SaveDataMap& saveData) override;
  virtual const std::vector<DynamicValueData>& UnsortedData() const { return data; }
  virtual void Unlock();
  virtual void Lock();
  bool IsUnlocked() const;
  const std::string& PrefsKey() const;

  // The key patch, then the registered entity takes this copy's description,
  // unlockedByDefault and run-time values.
  bool ApplyPatch() override;

  // --- Typed values --------------------------------------------------------
  bool HasData(std::string_view key) const { return information.count(std::string(key)) > 0; }
  // The stored value's type name; empty when the key is absent.
  std::string GetDataType(std::string_view key) const;
  // The value when it is exactly a T (for an engine object pointer type: an
  // object of that type, or none). A value of another type logs
  // "<asset name> does not have data for key <key> of type <T>" and answers
  // the default; an absent key answers the default silently.
  template <class T>
  T GetData(std::string_view key, T defaultValue) const {
    auto it = information.find(std::string(key));
    if (it == information.end()) return defaultValue;
    if (std::optional<T> value = Unbox<T>(StoredData(it->second))) return *value;
    LogWrongType(key, TypeNameFor<T>());
    return defaultValue;
  }
  // From this entity when it has the key, else from the parent (one level only).
  template <class T>
  T GetDataFromParent(std::string_view key, T defaultValue) const {
    if (HasData(key)) return GetData<T>(key, defaultValue);
    if (const Entity* p = parent.get()) return p->GetData<T>(key, defaultValue);
    return defaultValue;
  }
  // Replaces or adds a run-time value; nothing is saved.
  void SetData(std::string_view key, const AnyValue& value) { information[std::string(key)] = value; }
  template <class T>
  void SetData(std::string_view key, const T& value) {
    SetData(key, Box(value));
  }

  // --- Hierarchy -----------------------------------------------------------
  // Whether this entity or one of its ancestors has the id of `entity`. A
  // parent chain that comes back on itself logs "<name> parent check caused
  // infinite loop" and answers false.
  bool IsEntity(const Entity* entity) const;
  // The topmost ancestor (this entity without a parent); a chain that comes
  // back on itself stops at the last entity before the repeat.
  Entity& GetRoot();

  // --- Scene objects (of the current world) ---------------------------------
  static void RegisterEntity(Entity& entity, engine::SceneObject& object);
  // Removes the first registration of `object`; nothing when it is not registered.
  static void DeregisterEntity(Entity& entity, engine::SceneObject& object);
  // The live list for the entity's id (empty when none was registered).
  static const std::vector<engine::Ref<engine::SceneObject>>& FindEnityObjects(const Entity& entity);
  static engine::CallbackList<Entity&, engine::SceneObject&>& onEntityRegistered();
  static engine::CallbackList<Entity&, engine::SceneObject&>& onEntityDeregistered();
  static engine::CallbackList<Entity&>& onEntityUnlocked();

 private:
  // A stored value as it reads: a key field as its key (copied only then).
  static const AnyValue& StoredData(const AnyValue& stored) {
    thread_local AnyValue resolved;
    if (!std::holds_alternative<KeyField>(stored)) return stored;
    resolved = ResolveKeyField(stored);
    return resolved;
  }
  int32_t DefaultUnlockValue() const { return unlockedByDefault ? 1 : 0; }
  void LogWrongType(std::string_view key, const std::string& typeName) const;
  mutable std::string cachedPrefsKey_;
};

}  // namespace Quillon
