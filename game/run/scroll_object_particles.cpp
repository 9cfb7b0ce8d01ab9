/*
 * Shifts live particles by reading them into a buffer, adding the run's step and writing them
 * back.
 */
#include "game/run/scroll_object_particles.h"

#include <span>

#include "engine/reflect/type_builder.h"
#include "game/run/player_run.h"

void ScrollParticles::Awake() {
  system_ = GetComponent<engine::ParticleSystem>();
  if (system_) particles_.resize(static_cast<size_t>(system_->maxParticles()));
}

void ScrollParticles::Update() {
  PlayerRun* run = PlayerRun::Current();
  if (!system_ || !run) return;
  // The maximum can rise after Awake; the buffer grows to match and never shrinks.
  if (particles_.size() < static_cast<size_t>(system_->maxParticles()))
    particles_.resize(static_cast<size_t>(system_->maxParticles()));
  const engine::Vector3 step = run->ScrollAmount();
  const int n = system_->GetParticles(particles_);
  for (int i = 0; i < n; ++i) particles_[static_cast<size_t>(i)].position += step;
  // Only the first n entries are live this frame; the rest are stale.
  system_->SetParticles(std::span<const engine::Particle>(particles_.data(), static_cast<size_t>(n)));
}

REFLECT_TYPE(ScrollParticles, engine::Component) {}
