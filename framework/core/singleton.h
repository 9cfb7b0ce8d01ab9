#pragma once
// Singleton<T>: base of scene components of which one instance lives at a
// time. `Instance()` answers the registered instance, else the first active
// one found in the loaded scenes, else a new one on a new object that
// survives scene loads. A second instance is removed at creation and raises
// DuplicateSingletonException out of its Awake.
//
// Concrete singletons derive as
//   class AudioManager : public engine::ComponentOf<AudioManager, Quillon::Singleton<AudioManager>>
// and call Singleton<T>::Awake() first when they override Awake.
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/world.h"

namespace Quillon {

namespace detail {
std::string TypeFullName(const std::type_info& type);
}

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
    if (Quiting()) {
      engine::Log::Info("Trying to access instance of type " + detail::TypeFullName(typeid(T)) +
                        " while the application is exiting, this is not allowed and will return null");
      return nullptr;
    }
    if (!localInstance) {
      if (T* found = world.FindObjectOfType<T>()) localInstance = found;
    }
    if (!localInstance) {
      const std::string name = detail::TypeFullName(typeid(T));
      engine::SceneObject& object = world.CreateObject(name);
      T& created = object.AddComponent<T>();
      localInstance = &created;
      world.DontDestroyOnLoad(object);
      engine::Log::Info(
          "No instance of type " + name +
          " exists in the scene, adding a new one now with the DontDestroyOnLoad functionality");
    }
    return localInstance.get();
  }

  // Set once the application has begun to quit (for the current world).
  static bool Quiting() {
    engine::World* world = engine::World::TryCurrent();
    return world && quitingWorld == world->id();
  }

  void Awake() override {
    if (localInstance && localInstance.get() != this) {
      engine::World::Current().Destroy(*this);
      throw DuplicateSingletonException(gameObject());
    }
    localInstance = static_cast<T*>(this);
  }

  void OnApplicationQuit() override { quitingWorld = engine::World::Current().id(); }

 protected:
  static inline engine::Ref<T> localInstance;
  static inline uint64_t quitingWorld = 0;
};

}  // namespace Quillon
