#pragma once
// Removes its object when triggered: a pooled object goes back to its pool,
// any other is destroyed, or only the listed components go. An optional
// effect is shown where the object was (spawned from its pool when the
// effect template is poolable), and `onDestroy` runs at every trigger that
// passes the guard. `isDestroying` keeps a second trigger from acting until
// the object is enabled or spawned again.
#include <vector>

#include "engine/reflect/reaction_list.h"
#include "engine/world/world.h"
#include "framework/core/spawnable.h"
#include "framework/pooling/poolable.h"

namespace Quillon::Pooling {

class Destroy : public engine::ComponentOf<Destroy>, public ISpawnable {
 public:
  bool destroyAfterSeconds = false;
  float seconds = 2;
  bool destroyComponent = false;
  std::vector<engine::Ref<engine::Component>> components;
  engine::Ref<engine::SceneObject> destroyEffect;
  engine::Vector3 destroyEffectOffset{0, 0, 0};
  engine::ReactionList onDestroy;
  engine::Ref<Poolable> poolable;
  engine::Ref<Poolable> effectPoolable;
  bool isDestroying = false;

  Destroy() = default;
  // A copy fetches its own poolables and starts with no pending trigger.
  Destroy(const Destroy& other);

  void TriggerDestroy() { Trigger(true); }
  void TriggerDestroyWithoutEffect() { Trigger(false); }
  void TriggerDestroyChildren(bool playEffect);
  void TriggerDestroyPoolableChildren();
  void TriggerDestroyAfterSeconds(float delay);

  void OnSpawn() override;
  // Cancels the delayed trigger of this life, so that it never fires into
  // the copy's next spawn.
  void OnKill() override;

  void Awake() override;
  void OnEnable() override;

 private:
  void Trigger(bool playEffect);
  void Rearm();
  uint64_t pendingTrigger_ = 0;
};

}  // namespace Quillon::Pooling
