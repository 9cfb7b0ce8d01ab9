#pragma once
// Carries the live particles of its particle system along with the tile row:
// every frame each particle moves by the row's step, so particles stand still
// while no run plays.
#include <vector>

#include "engine/particles/particle_system.h"
#include "engine/scene/component.h"

class ScrollParticles : public engine::ComponentOf<ScrollParticles> {
 public:
  void Awake() override;
  void Update() override;

  engine::ParticleSystem* system() const { return system_.get(); }

 private:
  engine::Ref<engine::ParticleSystem> system_;
  // Sized to the system's maximum particle count, so a frame allocates nothing.
  std::vector<engine::Particle> particles_;
};
