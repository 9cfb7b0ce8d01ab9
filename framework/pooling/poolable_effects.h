#pragma once
// A short-lived pooled effect: when spawned it starts its particles, plays a
// clip drawn from `audioCollection` on its own audio source, and returns
// itself to its pool after `aliveTime` seconds of game time.
#include "engine/audio/audio_source.h"
#include "engine/particles/particle_system.h"
#include "framework/audio/audio_collection.h"
#include "framework/core/spawnable.h"
#include "framework/pooling/poolable.h"

namespace Quillon::Pooling {

class PoolableEffects : public engine::ComponentOf<PoolableEffects>, public ISpawnable {
 public:
  float aliveTime = 2;
  engine::Ref<Audio::AudioCollection> audioCollection;  // optional
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<engine::ParticleSystem> particles;
  engine::Ref<Poolable> poolable;

  PoolableEffects() = default;
  // A copy fetches its own siblings and has nothing scheduled.
  PoolableEffects(const PoolableEffects& other)
      : ComponentOf(other), aliveTime(other.aliveTime), audioCollection(other.audioCollection) {}

  // Gives the effect back to its pool.
  void Destroy();

  void OnSpawn() override;
  // Cancels the return of this life (a kill from elsewhere came first).
  void OnKill() override;

  void Awake() override;

 private:
  uint64_t pendingDestroy_ = 0;
};

}  // namespace Quillon::Pooling
