/*
 * Runs one effect per life of a pooled copy: OnSpawn starts particles and sound and schedules
 * Destroy, which kills the copy through its Poolable, and OnKill cancels whatever is still
 * scheduled.
 */
#include "framework/pooling/poolable_effects.h"

#include "engine/reflect/type_builder.h"

namespace Quillon::Pooling {

void PoolableEffects::Awake() {
  // Each of these siblings may be absent; its ref is tested before use.
  audioSource = GetComponent<engine::AudioSource>();
  particles = GetComponent<engine::ParticleSystem>();
  poolable = GetComponent<Poolable>();
}

void PoolableEffects::OnSpawn() {
  if (engine::ParticleSystem* system = particles.get()) system->Play();
  // One sound per life, so the source's own clip can carry it.
  if (engine::AudioSource* source = audioSource.get())
    if (const Audio::AudioCollection* sounds = audioCollection.get())
      if (engine::AudioClip* clip = sounds->Random().get()) {
        source->SetClip(clip);
        source->Play();
      }
  if (pendingDestroy_ != 0) CancelInvoke(pendingDestroy_);
  pendingDestroy_ = Invoke(
      [this] {
        // Cleared before Destroy, because the kill comes back through OnKill, which then finds
        // nothing to cancel.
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
  type.Field("audioCollection", &PoolableEffects::audioCollection);
  type.Operation<&PoolableEffects::Destroy>("Destroy");
  type.Operation<&PoolableEffects::OnSpawn>("OnSpawn");
  type.Operation<&PoolableEffects::OnKill>("OnKill");
}

}  // namespace Quillon::Pooling
