/*
 * Carries out removals through Trigger, which direct and delayed requests both reach; the requests
 * for children work on each child instead. Awake has to run before a trigger, because it fetches
 * the two poolables that choose between pool and plain destruction. Rearm opens each life, from
 * OnEnable for plain objects and from OnSpawn for pooled ones, and OnKill ends it.
 */
#include "framework/pooling/destroy.h"

#include "engine/reflect/type_builder.h"
#include "framework/pooling/pool_manager.h"

namespace Quillon::Pooling {

// isDestroying is left out as well, so a copy of an object already triggered can itself be
// triggered.
Destroy::Destroy(const Destroy& other)
    : ComponentOf(other),
      destroyAfterSeconds(other.destroyAfterSeconds),
      seconds(other.seconds),
      destroyComponent(other.destroyComponent),
      components(other.components),
      destroyEffect(other.destroyEffect),
      destroyEffectOffset(other.destroyEffectOffset),
      onDestroy(other.onDestroy) {}

void Destroy::Awake() {
  poolable = GetComponent<Poolable>();
  if (destroyEffect) effectPoolable = destroyEffect->GetComponent<Poolable>();
}

void Destroy::OnEnable() {
  // A pooled object does this work when it is spawned.
  if (GetComponent<Poolable>()) return;
  Rearm();
}

void Destroy::OnSpawn() { Rearm(); }

void Destroy::OnKill() {
  if (pendingTrigger_ == 0) return;
  CancelInvoke(pendingTrigger_);
  pendingTrigger_ = 0;
}

void Destroy::Rearm() {
  if (destroyAfterSeconds) TriggerDestroyAfterSeconds(seconds);
  isDestroying = false;
}

void Destroy::TriggerDestroyAfterSeconds(float delay) {
  pendingTrigger_ = Invoke(
      [this] {
        // Cleared first: the trigger may kill the object, and OnKill should then find nothing left
        // to cancel.
        pendingTrigger_ = 0;
        TriggerDestroy();
      },
      delay);
}

void Destroy::Trigger(bool playEffect) {
  if (isDestroying) return;
  isDestroying = !destroyComponent;  // a component-only trigger can fire again
  engine::World& world = engine::World::Current();
  // Taken before the removal, because a pool that hides by position moves the object to (0, 9000,
  // 0) and the effect would follow it there. An object at (1, 2, 3) with offset (0, 1, 0) gives
  // (1, 3, 3).
  const engine::Vector3 effectPosition = transform().position() + destroyEffectOffset;
  if (destroyComponent) {
    for (const engine::Ref<engine::Component>& component : components)
      if (component) world.objects().Destroy(*component);
  } else if (Poolable* own = poolable.get()) {
    own->Kill();
  } else {
    world.objects().Destroy(gameObject());
  }
  if (playEffect) {
    if (Poolable* effect = effectPoolable.get()) {
      PoolManager::Spawn(*effect, effectPosition, effect->transform().rotation());
    } else if (engine::SceneObject* effect = destroyEffect.get()) {
      world.objects().Instantiate(*effect, effectPosition, effect->transform().rotation());
    }
  }
  // Runs last, so reactions find the object already killed or handed over for destruction.
  onDestroy.Invoke();
}

void Destroy::TriggerDestroyChildren(bool playEffect) {
  engine::SceneObject& object = gameObject();
  // Children are gathered first: a trigger may move or remove them.
  std::vector<engine::Ref<engine::SceneObject>> children;
  children.reserve(object.childCount());
  for (size_t i = 0; i < object.childCount(); ++i) children.emplace_back(object.GetChild(i));
  for (const engine::Ref<engine::SceneObject>& child : children) {
    // An earlier child's trigger may have destroyed this one.
    if (!child) continue;
    if (Destroy* trigger = child->GetComponent<Destroy>()) trigger->Trigger(playEffect);
    else engine::World::Current().objects().Destroy(*child);
  }
}

// Refs are gathered before the first Kill, since a kill may affect other finds; each is checked
// again at its turn.
void Destroy::TriggerDestroyPoolableChildren() {
  std::vector<engine::Ref<Poolable>> found;
  for (Poolable* p : gameObject().GetComponentsInChildren<Poolable>()) found.emplace_back(p);
  for (const engine::Ref<Poolable>& p : found)
    if (p) p->Kill();
}

// Only settings are registered as fields; the fetched poolables, isDestroying and the pending id
// belong to one running object.
REFLECT_TYPE(Destroy, engine::Component) {
  type.Field("destroyAfterSeconds", &Destroy::destroyAfterSeconds);
  type.Field("seconds", &Destroy::seconds);
  type.Field("destroyComponent", &Destroy::destroyComponent);
  type.Field("components", &Destroy::components);
  type.Field("destroyEffect", &Destroy::destroyEffect);
  type.Field("destroyEffectOffset", &Destroy::destroyEffectOffset);
  type.Field("onDestroy", &Destroy::onDestroy);
  type.Operation<&Destroy::TriggerDestroy>("TriggerDestroy");
  type.Operation<&Destroy::TriggerDestroyWithoutEffect>("TriggerDestroyWithoutEffect");
  type.Operation<&Destroy::TriggerDestroyChildren>("TriggerDestroyChildren");
  type.Operation<&Destroy::TriggerDestroyPoolableChildren>("TriggerDestroyPoolableChildren");
  type.Operation<&Destroy::TriggerDestroyAfterSeconds>("TriggerDestroyAfterSeconds");
  type.Operation<&Destroy::OnSpawn>("OnSpawn");
  type.Operation<&Destroy::OnKill>("OnKill");
}

}  // namespace Quillon::Pooling
