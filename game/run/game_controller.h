#pragma once
// GameController<T>: the base of a run controller asset (T is the concrete
// controller). It keeps which controller's run is open (`Current`, one per
// controller type in each world), whether that run is under way (`Playing`)
// and the player scene object, found by its tag.
//
// `Current` is a facade over a service of the current world, so a new world
// starts with no open run.
#include <string>
#include <string_view>

#include "engine/core/asset.h"
#include "engine/reflect/messages.h"
#include "engine/scene/scene_object.h"
#include "engine/world/world.h"

namespace detail {
// The open controller of one controller type in one world.
template <class T>
struct CurrentGameController {
  engine::Ref<T> current;
};
}  // namespace detail

template <class T>
class GameController : public engine::Asset {
 public:
  static constexpr std::string_view kPlayerTag = "Player";

  // The controller of the run that is open now; none before the first open.
  static T* Current() {
    engine::World* world = engine::World::TryCurrent();
    if (!world) return nullptr;
    const auto* slot = world->FindService<detail::CurrentGameController<T>>();
    return slot ? slot->current.get() : nullptr;
  }
  // True from the start beat of a run until its end.
  bool Playing() const { return playing_; }

  // The scene object tagged "Player": looked up when none is kept or the kept
  // one is gone.
  engine::SceneObject* Player() {
    if (!playerObject_) {
      playerObject_ = engine::World::Current().objects().FindWithTag(kPlayerTag);
      player_ = nullptr;
    }
    return playerObject_.get();
  }
  // Keeps `object` as the player and forgets the cached player component.
  void SetPlayer(engine::SceneObject* object) {
    playerObject_ = object;
    player_ = nullptr;
  }

  // The cached player component when it is alive and exactly a U; otherwise
  // the U of the object tagged "Player" (none when either is missing).
  template <class U>
  U* GetPlayer() {
    engine::Component* cached = player_.get();
    if (cached && typeid(*cached) == typeid(U)) return static_cast<U*>(cached);
    playerObject_ = engine::World::Current().objects().FindWithTag(kPlayerTag);
    U* found = playerObject_ ? playerObject_->GetComponent<U>() : nullptr;
    player_ = found;
    return found;
  }

  // Runs the operation of that name on the player object's components, when
  // there is a player.
  void SendMessageToPlayer(std::string_view message) {
    if (engine::SceneObject* object = Player())
      engine::SendMessage(*object, message, engine::SendMessageOptions::DontRequireReceiver);
  }

  virtual void OpenGame() = 0;
  virtual void StartGame() = 0;
  virtual void EndGame() = 0;
  virtual void ExitGame() = 0;
  virtual void ResetGame() = 0;

 protected:
  static void SetCurrent(T* controller) {
    engine::World::Current().Service<detail::CurrentGameController<T>>().current = controller;
  }
  void SetPlaying(bool playing) { playing_ = playing; }

 private:
  bool playing_ = false;
  engine::Ref<engine::SceneObject> playerObject_;
  engine::Ref<engine::Component> player_;
};
