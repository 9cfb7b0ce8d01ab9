#pragma once
// A reusable blast: one frame after it is set off it finds the colliders
// within `radius` (its Detector's check) and gives each one's physics body an
// explosion impulse; with `sendForceEvents` it also hands twice the force to
// the force propagators it found. Blasts can be merged and scaled, so that
// effects meeting in one place make one bigger blast.
#include "engine/routine/routine.h"
#include "game/run/explosion_detector.h"

namespace Quillon::FauxPhysics {

class Explosion : public engine::ComponentOf<Explosion, Detector> {
 public:
  bool explodeOnStart = false;
  bool sendForceEvents = false;
  float force = 4;
  float upwardsModifier = 1;

  // Sets the blast off, when the component is enabled.
  void Explode();
  // Takes `other`'s force, radius and upward modifier into this blast and disables `other`.
  void MergeExplosions(Explosion* other);
  // Scales force, upward modifier and radius.
  void Multiply(float value);

  void Start() override;

 private:
  engine::Routine Blast();
};

}  // namespace Quillon::FauxPhysics
