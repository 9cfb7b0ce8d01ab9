#pragma once
// Singleton<T>: base of scene components of which one instance lives at a
// time. `Instance()` answers the registered instance, else the first active
// one found in the loaded scenes, else a new one on a new object that
// survives scene loads. A second instance is removed at creation and raises
// DuplicateSingletonException out of its Awake.
//
// The registered instance and the quitting flag of each singleton type are
// kept per world (a world service), so a new world starts with no instance
// and not quitting.
//
// Concrete singletons derive as
//   class AudioManager : public engine::ComponentOf<AudioManager, Quillon::Singleton<AudioManager>>
// and call Singleton<T>::Awake() first when they override Awake.
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/world/world.h"

namespace Quillon {

namespace detail {
std::string TypeFullName(const std::type_info& type);

// One singleton type's state in one world: the registered instance, and
// the flag set once the application has begun to quit.
template <class T>
struct SingletonSlot {
  engine::Ref<T> instance;
  bool quitting = false;
};
}  // namespace detail

template <class T>
class Singleton : public engine::Component {
 public:
  // Raised out of the creation step of a duplicate. Constructing it logs the
  // error; it carries no message of its own.
  class DuplicateSingletonException : public std::exception {
   public:
    explicit DuplicateSingletonException(const engine::SceneObject& object) {
      engine::Log::Error("Only one instance of singleton type " + detail::TypeFullName(typeid(T)) +
                         " can exist per scene, removing component from " + object.GetName());
    }
    const char* what() const noexcept override { return ""; }
  };

  static T* Instance() {
    engine::World& world = engine::World::Current();
    engine::Ref<T>& localInstance = world.Service<detail::SingletonSlot<T>>().instance;
    if (Quiting()) {
      engine::Log::Info("Trying to access instance of type " + detail::TypeFullName(typeid(T)) +
                        " while the application is exiting, this is not allowed and will return null");
      return nullptr;
    }
    if (!localInstance) {
      if (T* found = world.objects().FindObjectOfType<T>()) localInstance = found;
    }
    if (!localInstance) {
      const std::string name = detail::TypeFullName(typeid(T));
      engine::SceneObject& object = world.objects().CreateObject(name);
      T& created = object.AddComponent<T>();
      localInstance = &created;
      world.objects().DontDestroyOnLoad(object);
      engine::Log::Info(
          "No instance of type " + name +
          " exists in the scene, adding a new one now with the DontDestroyOnLoad functionality");
    }
    return localInstance.get();
  }

  // Set once the application has begun to quit.
  static bool Quiting() {
    engine::World* world = engine::World::TryCurrent();
    if (!world) return false;
    const detail::SingletonSlot<T>* slot = world->FindService<detail::SingletonSlot<T>>();
    return slot && slot->quitting;
  }

  void Awake() override {
    engine::World& world = engine::World::Current();
    engine::Ref<T>& localInstance = world.Service<detail::SingletonSlot<T>>().instance;
    if (localInstance && localInstance.get() != this) {
      world.objects().Destroy(*this);
      throw DuplicateSingletonException(gameObject());
    }
    localInstance = static_cast<T*>(this);
  }

  void OnApplicationQuit() override {
    engine::World::Current().Service<detail::SingletonSlot<T>>().quitting = true;
  }

 protected:
  // The registered instance of the current world, or none.
  static T* RegisteredInstance() {
    engine::World* world = engine::World::TryCurrent();
    if (!world) return nullptr;
    const detail::SingletonSlot<T>* slot = world->FindService<detail::SingletonSlot<T>>();
    return slot ? slot->instance.get() : nullptr;
  }
};

}  // namespace Quillon
