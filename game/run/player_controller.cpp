/*
 * Connects the character's landing tests to the run and fires the shot. Awake collects the sibling
 * components and subscribes to the movement's OnNewTile, so a landing test ends in CheckTile,
 * which splats the character and loses the run when no current tile is left. The shot takes
 * another path: TriggerShoot stops movement and animation, and a delayed ShootForward casts the
 * shot and raises shootEvent. References are tested before use, so a character without one of
 * these parts skips that step.
 */
#include "game/run/player_controller.h"

#include "engine/reflect/type_builder.h"
#include "game/run/player_run.h"

namespace {
constexpr int kPlayingHash = engine::Animator::StringToHash("Playing");
constexpr int kSpeedHash = engine::Animator::StringToHash("Speed");
constexpr int kJumpHash = engine::Animator::StringToHash("Jump");
constexpr int kSplatHash = engine::Animator::StringToHash("Splat");
constexpr int kShootHash = engine::Animator::StringToHash("Shoot");
constexpr int kStopHash = engine::Animator::StringToHash("Stop");
constexpr int kRandomHash = engine::Animator::StringToHash("Random");
}  // namespace

void PlayerController::Awake() {
  if (colliderObject) colliderObject->isTrigger = true;
  animator_ = GetComponent<engine::Animator>();
  explosion_ = GetComponent<PlayerExplosion>();
  rbody_ = GetComponent<engine::Rigidbody>();
  movement_ = GetComponent<PlayerMovement>();
  // The token is kept for OnDestroy: the callback captures this and must not outlive the
  // component.
  if (movement_) newTileToken_ = movement_->OnNewTile.Subscribe([this] { CheckTile(); });
  if (score) score->Reset();
  if (combo) combo->Reset();
  if (PlayerRun* run = PlayerRun::Current(); run && animator_)
    animator_->SetFloat(kSpeedHash, run->BaseScrollSpeed());
}

void PlayerController::OnDestroy() {
  if (movement_) movement_->OnNewTile.Unsubscribe(newTileToken_);
}

void PlayerController::StartGame() {
  if (animator_) animator_->SetBool(kPlayingHash, true);
}

void PlayerController::Splat() {
  if (!animator_) return;
  animator_->SetTrigger(kSplatHash);
  animator_->SetBool(kPlayingHash, false);
}

void PlayerController::CheckTile() {
  PlayerRun* run = PlayerRun::Current();
  // The movement clears its current tile on a miss before it raises OnNewTile, so a null tile here
  // means a miss; outside play it is ignored.
  if (!run || !run->Playing() || !movement_ || movement_->CurrentTile()) return;
  Splat();
  TriggerFail();
}

void PlayerController::TriggerFail() {
  if (PlayerRun* run = PlayerRun::Current()) run->LoseGame();
}

void PlayerController::TriggerShoot() {
  if (movement_) movement_->SetEnabled(false);
  if (animator_) {
    animator_->SetBool(kPlayingHash, false);
    // The movement writes Jump while it updates; once it is disabled, the last height would stay
    // in the animator.
    animator_->SetFloat(kJumpHash, 0);
    animator_->SetTrigger(kShootHash);
    animator_->SetTrigger(kStopHash);
    animator_->SetInteger(kRandomHash, -1);
  }
  if (preShootEvent) preShootEvent->InvokeGlobal();
  Invoke([this] { ShootForward(); }, kShootDelay);
}

void PlayerController::ShootForward() {
  if (explosion_) explosion_->Shoot();
  if (shootEffect) shootEffect->Play();
  // Vibrate also raises the movement's OnBounce, so its listeners, such as the face, react to the
  // shot as to a bounce.
  if (movement_) movement_->Vibrate();
  if (shootEvent) shootEvent->InvokeGlobal();
}

REFLECT_TYPE(PlayerController, engine::Component) {
  type.Field("score", &PlayerController::score);
  type.Field("combo", &PlayerController::combo);
  type.Field("colliderObject", &PlayerController::colliderObject);
  type.Field("preShootEvent", &PlayerController::preShootEvent);
  type.Field("shootEvent", &PlayerController::shootEvent);
  type.Field("shootEffect", &PlayerController::shootEffect);
  type.Operation<&PlayerController::StartGame>("StartGame");
  type.Operation<&PlayerController::Splat>("Splat");
  type.Operation<&PlayerController::CheckTile>("CheckTile");
  type.Operation<&PlayerController::TriggerFail>("TriggerFail");
  type.Operation<&PlayerController::TriggerShoot>("TriggerShoot");
  type.Operation<&PlayerController::ShootForward>("ShootForward");
}
