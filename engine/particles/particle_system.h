#pragma once
// ParticleSystem: a component that emits, moves and ages particles.
//
// Play starts emission (after startDelay): rateOverTime particles per second
// (times rateOverTimeCurve at the system's normalised time, when that curve
// has keys), never more than maxParticles alive. Each particle starts at the
// emitter's shape with a random lifetime, speed, size and rotation drawn from
// the start ranges, moves with its velocity (plus gravity × gravityModifier)
// and dies when its remaining lifetime runs out. A system that does not loop
// stops emitting after `duration`; Stop ends emission at once (optionally
// clearing the live particles). Live particles are read into a caller's
// buffer with GetParticles and written back with SetParticles.
//
// Simulation runs in Update on game time (or real time, useUnscaledTime).
// Positions are in the object's local space or in world space
// (simulationSpace). Every random draw goes through a RandomSource: the
// system's own SeededRandom (seeded with randomSeed, or per Play from the
// world's RandomService when useAutoRandomSeed), or one injected with
// SetRandomSource.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/random_source.h"
#include "engine/core/types.h"
#include "engine/scene/component.h"

namespace engine {

struct Particle {
  Vector3 position{0};
  Vector3 velocity{0};
  Color color = Color::White();
  float size = 1;
  float rotation = 0;  // degrees
  float startLifetime = 1;
  float remainingLifetime = 1;

  float age() const { return startLifetime - remainingLifetime; }
};

// A start value drawn uniformly from [min, max]; a constant when equal.
struct ParticleRange {
  float min = 0;
  float max = 0;
  static constexpr ParticleRange Constant(float v) { return {v, v}; }
};

enum class ParticleSimulationSpace : uint8_t { Local, World };
enum class ParticleShape : uint8_t {
  Point,   // from the centre, along the object's +Z
  Sphere,  // from inside a sphere of shapeRadius, outwards
  Cone,    // from a disc of shapeRadius, within shapeAngle degrees of +Z
};
enum class ParticleStopBehavior : uint8_t { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public ComponentOf<ParticleSystem> {
 public:
  // --- Main settings -------------------------------------------------------
  float duration = 5;
  bool looping = true;
  // Plays (from the start) at the first frame after each time the component
  // becomes enabled and active.
  bool playOnAwake = true;
  float startDelay = 0;
  ParticleRange startLifetime = ParticleRange::Constant(5);
  ParticleRange startSpeed = ParticleRange::Constant(5);
  ParticleRange startSize = ParticleRange::Constant(1);
  ParticleRange startRotation = ParticleRange::Constant(0);
  Color startColor = Color::White();
  float gravityModifier = 0;
  float simulationSpeed = 1;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  bool useUnscaledTime = false;
  int maxParticles() const { return maxParticles_; }
  // Trims the live particles to the new maximum.
  void SetMaxParticles(int count);

  // --- Emission and shape --------------------------------------------------
  bool emissionEnabled = true;
  float rateOverTime = 10;           // particles per second
  AnimationCurve rateOverTimeCurve;  // optional factor over normalised time
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25;
  float shapeRadius = 1;

  // --- Random draws --------------------------------------------------------
  uint32_t randomSeed = 0;
  bool useAutoRandomSeed = true;
  void SetRandomSource(std::shared_ptr<RandomSource> source) { injected_ = std::move(source); }

  // --- Playback ------------------------------------------------------------
  void Play();
  void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Pause();
  void Clear();
  // Emits `count` particles now (within maxParticles), playing or not.
  void Emit(int count);
  // One simulation step of `deltaTime` seconds (what Update does).
  void Advance(float deltaTime);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_; }
  bool isAlive() const { return emitting_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Seconds into the current cycle of `duration`.
  float time() const { return time_; }

  // Copies up to out.size() live particles into `out`; answers how many.
  int GetParticles(std::span<Particle> out) const;
  // Replaces the live particles with `particles` (at most maxParticles);
  // particles without remaining lifetime die at the next step.
  void SetParticles(std::span<const Particle> particles);

  void OnEnable() override;
  void Update() override;

 private:
  RandomSource& Random() { return injected_ ? *injected_ : own_; }
  void EmitOne();
  float RateAt(float time) const;

  int maxParticles_ = 1000;
  std::vector<Particle> particles_;
  std::shared_ptr<RandomSource> injected_;
  SeededRandom own_;
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  bool playOnEnablePending_ = false;
  float time_ = 0;
  float delayLeft_ = 0;
  double emitCarry_ = 0;  // fraction of a particle owed by the rate
};

}  // namespace engine
