#pragma once
// Sits on the character beside its movement and turns its landing tests into
// the run's outcome: a miss during play splats the character and loses the
// run; landing on the shooting tile freezes the character and, half a second
// later, fires the shot down the row at the finish tile's pins.
#include <cstdint>

#include "engine/animation/animator.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "framework/events/global_event.h"
#include "framework/scoring/combo_scoring.h"
#include "framework/scoring/score.h"
#include "game/run/player_explosion.h"
#include "game/run/player_movement.h"

class PlayerController : public engine::ComponentOf<PlayerController> {
 public:
  static constexpr float kShootDelay = 0.5f;

  // The run's score and combo, reset when the character is created.
  engine::Ref<Quillon::Scoring::Score> score;
  engine::Ref<Quillon::Scoring::ComboScoring> combo;
  // The body collider; made a trigger at creation so hazards notice it.
  engine::Ref<engine::Collider> colliderObject;
  // Raised when the shot begins and when it is fired.
  engine::Ref<Quillon::Events::GlobalEvent> preShootEvent;
  engine::Ref<Quillon::Events::GlobalEvent> shootEvent;
  // Played when the shot is fired.
  engine::Ref<engine::ParticleSystem> shootEffect;

  PlayerMovement* movement() const { return movement_.get(); }
  PlayerExplosion* explosion() const { return explosion_.get(); }
  engine::Animator* animator() const { return animator_.get(); }
  engine::Rigidbody* rbody() const { return rbody_.get(); }

  // Animator bool "Playing" = true (the scene's listener of the run's start calls it).
  void StartGame();
  // Animator trigger "Splat"; "Playing" = false.
  void Splat();
  // After every landing test: a miss during play splats and loses the run.
  void CheckTile();
  void TriggerFail();
  // Called by the shooting tile: freeze, then fire after kShootDelay.
  void TriggerShoot();
  void ShootForward();

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Animator> animator_;
  engine::Ref<PlayerMovement> movement_;
  engine::Ref<engine::Rigidbody> rbody_;
  engine::Ref<PlayerExplosion> explosion_;
  engine::CallbackToken newTileToken_{};
};
