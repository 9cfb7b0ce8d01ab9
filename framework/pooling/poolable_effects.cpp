#include "framework/pooling/poolable_effects.h"

#include "engine/reflect/type_builder.h"

namespace Quillon::Pooling {

void PoolableEffects::Awake() {
  particles = GetComponent<engine::ParticleSystem>();
  poolable = GetComponent<Poolable>();
}

void PoolableEffects::OnSpawn() {
  if (engine::ParticleSystem* system = particles.get()) system->Play();
  if (pendingDestroy_ != 0) CancelInvoke(pendingDestroy_);
  pendingDestroy_ = Invoke(
      [this] {
        pendingDestroy_ = 0;
        Destroy();
      },
      aliveTime);
}

void PoolableEffects::OnKill() {
  if (pendingDestroy_ == 0) return;
  CancelInvoke(pendingDestroy_);
  pendingDestroy_ = 0;
}

void PoolableEffects::Destroy() {
  if (Poolable* own = poolable.get()) own->Kill();
}

REFLECT_TYPE(PoolableEffects, engine::Component) {
  type.Field("aliveTime", &PoolableEffects::aliveTime);
  type.Operation<&PoolableEffects::Destroy>("Destroy");
  type.Operation<&PoolableEffects::OnSpawn>("OnSpawn");
  type.Operation<&PoolableEffects::OnKill>("OnKill");
}

}  // namespace Quillon::Pooling
