/*
 * Implements an entity's run-time values, unlock state, parent chain and scene object
 * registrations. Loading goes through OnFieldsWritten to OnAfterDeserialize, which fills
 * `information` from `data`. The unlock state lives in PersistentData under PrefsKey, and the same
 * key is used in the save data. Registrations and callback lists belong to a service of the
 * current world, so a current world is needed to use them; DeregisterEntity alone checks for one
 * first.
 */
#include "framework/core/entity.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <unordered_set>

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/world/world.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon {
namespace {

// The scene objects that represent entities in a world, by entity id, and
// the entity notifications (a world service).
struct EntityObjects {
  std::unordered_map<int32_t, std::vector<engine::Ref<engine::SceneObject>>> byId;
  engine::CallbackList<Entity&, engine::SceneObject&> onEntityRegistered;
  engine::CallbackList<Entity&, engine::SceneObject&> onEntityDeregistered;
  engine::CallbackList<Entity&> onEntityUnlocked;
};

EntityObjects& State() { return engine::World::Current().Service<EntityObjects>(); }
auto& entityObjects() { return State().byId; }

}  // namespace

void Entity::OnAfterDeserialize() {
  // Clearing first means a reload also drops values added at run time with SetData.
  information.clear();
  for (const DynamicValueData& entry : data)
    if (!entry.key.empty() && !information.count(entry.key))
      information.emplace(entry.key, entry.dynamicValue.Decoded());
}

const std::string& Entity::PrefsKey() const {
  // Built from the id on first use and then kept, so the id has to be final before anything asks
  // for this key.
  if (cachedPrefsKey_.empty()) cachedPrefsKey_ = std::string(PREFS_PREFIX) + std::to_string(id);
  return cachedPrefsKey_;
}

bool Entity::IsUnlocked() const { return unlockedByDefault || PersistentData::GetInt(PrefsKey(), 0) == 1; }

void Entity::Unlock() {
  // With nothing stored, an entity unlocked by default counts as 1 and returns here, so nothing is
  // written and no callback runs. A stored 0 goes on to the write.
  if (PersistentData::GetInt(PrefsKey(), DefaultUnlockValue()) == 1) return;
  // Stored before the callbacks run, so a listener that asks IsUnlocked already gets true.
  PersistentData::SetInt(PrefsKey(), 1);
  State().onEntityUnlocked.Invoke(*this);
}

void Entity::Lock() { PersistentData::SetInt(PrefsKey(), 0); }

void Entity::GetSaveData(SaveDataMap& saveData) {
  saveData[PrefsKey()] =
      SaveDataKeyValuePair{Name(), PersistentData::GetInt(PrefsKey(), DefaultUnlockValue())};
}

void Entity::SetSaveData(const SaveDataMap& saveData) {
  if (std::optional<int32_t> value = RestoredInt(saveData, PrefsKey(), DefaultUnlockValue()))
    PersistentData::SetInt(PrefsKey(), *value);
}

bool Entity::ApplyPatch() {
  if (!Key::ApplyPatch()) return false;
  Entity* target = GetKey<Entity>(id);
  // Looks up the registered entity with this id. If that is this object itself there is nothing to
  // copy. The target keeps its own `data` and `parent`.
  if (target && target != this) {
    target->description = description;
    target->unlockedByDefault = unlockedByDefault;
    target->information = information;
  }
  return true;
}

std::string Entity::GetDataType(std::string_view key) const {
  auto it = information.find(std::string(key));
  // Resolved first, so a key field reports the type of the key it refers to, matching what GetData
  // reads.
  return it == information.end() ? std::string() : TypeNameOf(ResolveKeyField(it->second));
}

void Entity::LogWrongType(std::string_view key, const std::string& typeName) const {
  engine::Log::Error(GetName() + " does not have data for key " + std::string(key) + " of type " + typeName);
}

bool Entity::IsEntity(const Entity* entity) const {
  if (!entity) return false;
  std::unordered_set<const Entity*> visited;
  for (const Entity* current = this;;) {
    // Compared by id, so another copy of the same entity also matches. The test precedes the loop
    // check, so a match inside a looping chain is still found.
    if (current->id == entity->id) return true;
    visited.insert(current);
    const Entity* p = current->parent.get();
    if (!p) return false;
    // With A's parent B and B's parent A, the walk reaches B, finds A already visited, logs B's
    // name and answers false.
    if (p->id == current->id || visited.count(p)) {
      engine::Log::Error(current->GetName() + " parent check caused infinite loop");
      return false;
    }
    current = p;
  }
}

Entity& Entity::GetRoot() {
  std::unordered_set<const Entity*> visited{this};
  Entity* current = this;
  while (Entity* p = current->parent.get()) {
    // With the same A and B loop, starting at A moves to B, then fails to insert A again and
    // returns B.
    if (!visited.insert(p).second) break;
    current = p;
  }
  return *current;
}

void Entity::RegisterEntity(Entity& entity, engine::SceneObject& object) {
  // Duplicates are not filtered: an object registered twice has two entries and needs two
  // deregistrations.
  entityObjects()[entity.id].emplace_back(object);
  State().onEntityRegistered.Invoke(entity, object);
}

void Entity::DeregisterEntity(Entity& entity, engine::SceneObject& object) {
  // Identifications of surviving objects deregister while their world goes.
  engine::World* world = engine::World::TryCurrent();
  if (!world || !world->FindService<EntityObjects>()) return;
  auto it = entityObjects().find(entity.id);
  if (it == entityObjects().end()) return;
  auto& list = it->second;
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& ref) { return ref.get() == &object; });
  if (found == list.end()) return;
  // Removed before the callbacks run, so a listener calling FindEnityObjects sees the list without
  // this entry.
  list.erase(found);
  State().onEntityDeregistered.Invoke(entity, object);
}

engine::CallbackList<Entity&, engine::SceneObject&>& Entity::onEntityRegistered() {
  return State().onEntityRegistered;
}
engine::CallbackList<Entity&, engine::SceneObject&>& Entity::onEntityDeregistered() {
  return State().onEntityDeregistered;
}
engine::CallbackList<Entity&>& Entity::onEntityUnlocked() { return State().onEntityUnlocked; }

const std::vector<engine::Ref<engine::SceneObject>>& Entity::FindEnityObjects(const Entity& entity) {
  // A shared empty list gives the reference something lasting to point to, and a query adds no
  // entry to the map.
  static const std::vector<engine::Ref<engine::SceneObject>> none;
  auto it = entityObjects().find(entity.id);
  return it == entityObjects().end() ? none : it->second;
}

}  // namespace Quillon

namespace Quillon {

bool Entity::OnFieldsWritten(std::string& field, std::string& message) {
  return RunAfterLoad([this] { OnAfterDeserialize(); }, field, message);
}

}  // namespace Quillon

using Quillon::Entity;
REFLECT_TYPE(Entity, Quillon::Key) {
  type.Field("hasSaveData", &Entity::hasSaveData);
  type.Field("parent", &Entity::parent);
  type.Field("unlockedByDefault", &Entity::unlockedByDefault);
  type.Field("description", &Entity::description);
  type.Field("data", &Entity::data);
  type.Operation<&Entity::Unlock>("Unlock");
  type.Operation<&Entity::Lock>("Lock");
}
