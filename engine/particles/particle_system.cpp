#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/time/time.h"
#include "engine/world/world.h"

namespace engine {
namespace {
constexpr float kGravity = 9.81f;
constexpr float kDegToRad = 0.01745329252f;

// Seeds for systems that draw their own: distinct per Play, drawn from the
// world's random source so that a pinned world plays the same particles.
uint64_t NextAutoSeed() {
  RandomSource& random = World::Current().Service<RandomService>().source();
  const uint64_t high = random.NextUint();
  return (high << 32) | random.NextUint();
}
}  // namespace

void ParticleSystem::SetMaxParticles(int count) {
  maxParticles_ = std::max(count, 0);
  if (particleCount() > maxParticles_) particles_.resize(maxParticles_);
  // Made ahead, so that emission never allocates while the system runs.
  particles_.reserve(maxParticles_);
}

void ParticleSystem::Play() {
  if (paused_) {  // resume where it stood
    paused_ = false;
    return;
  }
  if (playing_) return;
  playing_ = true;
  emitting_ = true;
  time_ = 0;
  delayLeft_ = std::max(startDelay, 0.0f);
  emitCarry_ = 0;
  own_.Seed(useAutoRandomSeed ? NextAutoSeed() : randomSeed);
  particles_.reserve(maxParticles_);
}

void ParticleSystem::Stop(ParticleStopBehavior behavior) {
  playing_ = false;
  emitting_ = false;
  paused_ = false;
  if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles_.clear();
}

void ParticleSystem::Pause() {
  if (playing_ || !particles_.empty()) paused_ = true;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  particles_.reserve(maxParticles_);
  for (int i = 0; i < count && particleCount() < maxParticles_; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  RandomSource& random = Random();
  Vector3 origin{0};
  Vector3 direction{0, 0, 1};
  switch (shape) {
    case ParticleShape::Point:
      break;
    case ParticleShape::Sphere: {
      const Vector3 p = random.InsideUnitSphere();
      origin = p * shapeRadius;
      const float length = glm::length(p);
      direction = length > 1e-6f ? p / length : random.OnUnitSphere();
      break;
    }
    case ParticleShape::Cone: {
      const float angle = random.Value() * 6.28318530718f;
      const float r = std::sqrt(random.Value());
      const Vector3 onDisc{std::cos(angle) * r, std::sin(angle) * r, 0};
      origin = onDisc * shapeRadius;
      // Particles lean out by the cone's angle in proportion to how far out
      // on the disc they start.
      const float tilt = std::tan(std::clamp(shapeAngle, 0.0f, 89.0f) * kDegToRad);
      direction = glm::normalize(Vector3{onDisc.x * tilt, onDisc.y * tilt, 1});
      break;
    }
  }
  Particle p;
  p.startLifetime = random.Range(startLifetime.min, startLifetime.max);
  p.remainingLifetime = p.startLifetime;
  const float speed = random.Range(startSpeed.min, startSpeed.max);
  p.size = random.Range(startSize.min, startSize.max);
  p.rotation = random.Range(startRotation.min, startRotation.max);
  p.color = startColor;
  if (simulationSpace == ParticleSimulationSpace::World) {
    const Transform& t = transform();
    p.position = t.TransformPoint(origin);
    p.velocity = t.TransformDirection(direction) * speed;
  } else {
    p.position = origin;
    p.velocity = direction * speed;
  }
  particles_.push_back(p);
}

float ParticleSystem::RateAt(float time) const {
  if (rateOverTimeCurve.keys.empty()) return rateOverTime;
  const float t = duration > 0 ? time / duration : 0;
  return rateOverTime * rateOverTimeCurve.Evaluate(t);
}

void ParticleSystem::Advance(float deltaTime) {
  if (paused_ || !(deltaTime > 0) || !std::isfinite(deltaTime)) return;
  float dt = deltaTime * std::max(simulationSpeed, 0.0f);

  // Existing particles age and move; the dead are dropped in order.
  const Vector3 gravity{0, -kGravity * gravityModifier, 0};
  size_t kept = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.remainingLifetime -= dt;
    if (!(p.remainingLifetime > 0)) continue;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    particles_[kept++] = p;
  }
  particles_.resize(kept);

  if (emitting_) {
    if (delayLeft_ > 0) {
      delayLeft_ -= dt;
      dt = delayLeft_ < 0 ? -delayLeft_ : 0;
      delayLeft_ = std::max(delayLeft_, 0.0f);
    }
    if (dt > 0) {
      float step = dt;
      bool ends = false;
      if (!looping && time_ + step >= duration) {
        step = std::max(duration - time_, 0.0f);
        ends = true;
      }
      if (emissionEnabled) {
        emitCarry_ += static_cast<double>(RateAt(time_)) * step;
        // A hair of tolerance: 10 per second over ten 0.1 s frames is 10.
        const int due = static_cast<int>(std::floor(emitCarry_ + 1e-6));
        emitCarry_ = std::max(emitCarry_ - due, 0.0);
        for (int i = 0; i < due && particleCount() < maxParticles_; ++i) EmitOne();
      }
      time_ += step;
      if (looping && duration > 0 && time_ >= duration) time_ = std::fmod(time_, duration);
      if (ends) {
        time_ = duration;
        emitting_ = false;
      }
    }
  }
  // A finished play ends when its last particle dies.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
  const size_t n = std::min(out.size(), particles_.size());
  std::copy_n(particles_.begin(), n, out.begin());
  return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> particles) {
  const size_t n = std::min(particles.size(), static_cast<size_t>(maxParticles_));
  particles_.assign(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(n));
}

void ParticleSystem::OnEnable() { playOnEnablePending_ = true; }

void ParticleSystem::Update() {
  // Played at the first update after enabling, so that settings made right
  // after the component was added or its object activated apply.
  if (playOnEnablePending_) {
    playOnEnablePending_ = false;
    if (playOnAwake) {
      Stop(ParticleStopBehavior::StopEmittingAndClear);
      Play();
    }
  }
  Advance(useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

}  // namespace engine
