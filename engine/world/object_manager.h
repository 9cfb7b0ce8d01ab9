#pragma once
// Object creation, destruction and template copies of one world, and finding
// objects in its loaded scenes.
//
// Destroy takes effect at the end of the frame (or after a delay of game
// time); DestroyImmediate at once, except on the object whose own callback
// is running (that would free the running code: it falls back to the
// end-of-frame destroy with a warning). Instantiate copies a hierarchy with
// every component and re-points references inside the original at the copy.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/types.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace engine {

class World;

class ObjectManager {
 public:
  explicit ObjectManager(World& world) : world_(world) {}
  ObjectManager(const ObjectManager&) = delete;
  ObjectManager& operator=(const ObjectManager&) = delete;

  // An active object at the root of the active scene (or of the scene being
  // loaded), or of `scene`.
  SceneObject& CreateObject(std::string name = "New Object");
  SceneObject& CreateObject(std::string name, Scene& scene);
  // Templates live outside every scene and are never active in the hierarchy.
  SceneObject& CreateTemplate(std::string name);
  bool IsTemplate(const SceneObject& object) const;

  // Copies `original` with its hierarchy and every component; references
  // inside the original are pointed at the copy. The copy goes under `parent`
  // or to the root of the active scene, named original + "(Clone)".
  SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr,
                           bool worldPositionStays = false);
  SceneObject& Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                           SceneObject* parent = nullptr);
  template <class T>
  requires std::is_base_of_v<Component, T> T& Instantiate(const T& original, SceneObject* parent = nullptr) {
    return static_cast<T&>(InstantiateComponent(original, parent));
  }

  // Destroys at the end of the frame (or after `delay` seconds of game time).
  void Destroy(Object& object, float delay = 0);
  // Destroys now. Never on the component whose callback is running.
  void DestroyImmediate(Object& object);
  // Moves the object's root to the scene that survives scene loads.
  void DontDestroyOnLoad(SceneObject& object);
  // Re-parents (null: the root of its scene), keeping the world placement or
  // the local one; refuses a parent inside the object itself.
  void SetParent(SceneObject& object, SceneObject* parent, bool worldPositionStays);
  void AddComponent(SceneObject& object, std::unique_ptr<Component> component);

  // Active object by name, or by path "root/child/grandchild".
  SceneObject* Find(std::string_view nameOrPath) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    ForEachObject(
        [&](SceneObject& o) {
          if (!found) found = o.GetComponent<T>();
          return found == nullptr;
        },
        includeInactive);
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachObject(
        [&](SceneObject& o) {
          o.GetComponents(out);
          return true;
        },
        includeInactive);
    return out;
  }
  // Visits objects of every loaded scene, parents first; `visit` answers
  // false to stop.
  void ForEachObject(const std::function<bool(SceneObject&)>& visit, bool includeInactive) const;

  // --- For the world's other parts --------------------------------------------
  void AttachRoot(std::unique_ptr<SceneObject> object, Scene& scene);
  void DestroyObjectNow(SceneObject& object);
  void DestroyAllIn(Scene& scene);
  // The end-of-frame pass: delayed destroys that are due, then the queue.
  void RunDestroyQueue();
  void Clear();

 private:
  void AttachChild(std::unique_ptr<SceneObject> object, SceneObject& parent);
  std::unique_ptr<SceneObject> Detach(SceneObject& object);
  void DestroyComponentNow(Component& c);
  std::unique_ptr<SceneObject> CloneTree(const SceneObject& original);
  Component& InstantiateComponent(const Component& original, SceneObject* parent);
  void Place(std::unique_ptr<SceneObject> copy, SceneObject* parent);

  struct DelayedDestroy {
    Ref<Object> target;
    double due;
  };
  World& world_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Object>> destroyRunning_;  // swapped with destroyQueue_
  std::vector<DelayedDestroy> delayedDestroys_;
};

}  // namespace engine
