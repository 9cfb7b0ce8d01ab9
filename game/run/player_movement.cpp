/*
 * Moves the character sideways and decides its landings while the row scrolls under it. During
 * play, ElectedUpdate reads the steering axis, eases x towards a target, sends the jump height to
 * the animator and measures how far the current tile has travelled; at a full gap it calls
 * FindTile. A hit there replaces the current tile, lets it react and bounces, a miss clears it,
 * and OnNewTile follows either way.
 */
#include "game/run/player_movement.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "engine/world/world.h"
#include "framework/core/identification.h"
#include "framework/core/points.h"
#include "framework/persistence/persistent_data.h"
#include "game/run/player_vibrator.h"

namespace {

constexpr int kRotateHash = engine::Animator::StringToHash("Rotate");
constexpr int kGrowHash = engine::Animator::StringToHash("Grow");
constexpr const char* kVibrationToggleKey = "VibrationToggle";
constexpr const char* kAIEnabledKey = "AIEnabled";

float TileZ(RowTile* tile) { return tile->TileComponent().transform().position().z; }

}  // namespace

float PlayerMovement::Now() const { return static_cast<float>(engine::Time::GameTime()); }

void PlayerMovement::SetInputObject(engine::Object* object) {
  inputObject = object;
  inputSource_ = object;
  input_ = SteeringInput::Resolve(object);
}

void PlayerMovement::Awake() {
  InputEnabled = true;
  if (inputObject) SetInputObject(inputObject.get());
  animator_ = GetComponent<engine::Animator>();
  PlayerRun* run = PlayerRun::Current();
  // Without a run at this point there is no current tile, and ElectedUpdate stays idle until
  // Continue supplies one.
  if (run) currentTile_ = run->StartTile();
  defaultPosition = transform().position();
  // The limits come from the start position and stay fixed, even when a later press moves
  // defaultPosition. A start at x 0 with a reach of 4 gives -4 to 4.
  minPosition = defaultPosition.x - movementBoundarySize;
  maxPosition = defaultPosition.x + movementBoundarySize;
  allowTappingControl = run && run->AllowTappingControl();
  startTime = Now();
}

void PlayerMovement::Start() {
  const auto* identification = GetComponent<Quillon::Identification>();
  const Quillon::Entity* entity = identification ? identification->GetKey() : nullptr;
  // This replaces any value hits held before; without an entity it becomes null and Vibrate plays
  // no sound.
  hits = entity ? entity->GetData<Quillon::Audio::AudioCollection*>(kBounceAudioKey, nullptr) : nullptr;
}

void PlayerMovement::Continue(RowTile* current, RowTile* next) {
  currentTile_ = current;
  nextTile_ = next;
}

void PlayerMovement::ElectedUpdate() {
  PlayerRun* run = PlayerRun::Current();
  const float now = Now();
  if (!run || !run->Playing() || !currentTile_) {
    // Restarting the clock on idle frames makes the steering ramp begin at zero when play starts
    // or resumes.
    startTime = now;
    return;
  }
  // Steering, ramped in over moveDelay after the run started or resumed.
  SteeringInput* input = InputEnabled ? Input() : nullptr;
  const float axis = input ? input->GetAxis(inputAxis) : 0.0f;
  // With a moveDelay of 1, an axis of 0.8 steers by 0.2 a quarter second after the start. A delay
  // of zero or less steers fully at once and avoids the division.
  const float ramp = moveDelay > 0 ? std::clamp((now - startTime) / moveDelay, 0.0f, 1.0f) : 1.0f;
  const float steering = axis * ramp;

  engine::Transform& t = transform();
  engine::Vector3 position = t.position();
  float targetX;
  if (allowTappingControl) {
    // Here the axis is a place on the row: -1 is the left end of the reach, 1 the right end, 0 the
    // start position.
    targetX = defaultPosition.x + steering * movementBoundarySize;
  } else {
    // Here the axis is an offset from where the character stood at the press. The factor 2 lets a
    // full swing cross the whole reach: from -4, an axis of 1 gives -4 + 8 = 4.
    if (engine::World::Current().input().pointer().pressed) defaultPosition = position;
    targetX = std::clamp(defaultPosition.x + steering * movementBoundarySize * 2, minPosition, maxPosition);
  }
  const engine::Vector3 target{targetX, position.y, 0};
  // At 60 frames a second and a lerpSpeed of 20, a third of the distance is covered per frame. The
  // upper clamp keeps frames longer than 0.05 seconds from overshooting the target.
  const float follow = std::clamp(engine::Time::DeltaTime() * lerpSpeed, 0.0f, 1.0f);
  position += (target - position) * follow;
  t.SetPosition(position);

  // This call also refreshes nextTile_, so it has to come before the completion is computed below.
  const float jump = GetJumpValue();
  if (animator_) animator_->SetFloat(jumpHash, jump);

  RowTile* current = currentTile_.get();
  RowTile* next = nextTile_.get();
  if (next) {
    const float gap = std::abs(TileZ(next) - TileZ(current));
    // With tiles at z -1 and 1 and the character at 0, the completion is 1 / 2 = 0.5. Two tiles at
    // the same z count as arrived, which avoids dividing by zero.
    jumpCompletion_ = gap > 0 ? std::abs(TileZ(current) - position.z) / gap : 1.0f;
  }
  if (jumpCompletion_ >= 1) FindTile();
  // Read again because FindTile may have changed or cleared the current tile.
  if (RowTile* tile = currentTile_.get()) jumpPosition_ = std::abs(TileZ(tile) - transform().position().z);
}

float PlayerMovement::GetJumpValue() {
  PlayerRun* run = PlayerRun::Current();
  RowTile* current = currentTile_.get();
  if (!run || !current) return 0;
  nextTile_ = run->GetTileAfter(current);
  RowTile* next = nextTile_.get();
  if (!next) return 0;
  const float currentZ = TileZ(current);
  const float nextZ = TileZ(next);
  const float half = std::abs(nextZ - currentZ) * 0.5f;
  if (half <= 0) return 0;
  const float middle = (currentZ + nextZ) * 0.5f;
  const float ownZ = transform().position().z;
  // The curve's input is 0 at either tile and 1 midway. For tiles at -1 and 3 with the character
  // at 0, half is 2 and the middle is 1, so the input is (2 - 1) / 2 = 0.5. The factor in front
  // makes wider gaps give higher jumps.
  return half / run->TileSize() * jumpCurve.Evaluate((half - std::abs(middle - ownZ)) / half);
}

void PlayerMovement::FindTile() {
  PlayerRun* run = PlayerRun::Current();
  if (!run) return;
  const engine::Vector3 position = transform().position();
  RowTile* next = run->NextTile();
  RowTile* candidate = next && next->CheckCollision(kHalfWidth, position) ? next : nullptr;
  if (candidate) {
    const int layer = candidate->TileComponent().gameObject().layer();
    // A touched tile on an excluded layer, or the current tile again, is neither hit nor miss: the
    // current tile stays and nothing bounces.
    if (tileLayer.Contains(layer) && candidate != currentTile_.get()) {
      currentTile_ = candidate;
      candidate->CheckTile(*this, position);
      if (RowTile* after = run->NextTile()) targetX_ = after->Position().x;
      for (auto& achievement : achievements)
        if (auto* points = dynamic_cast<Quillon::IPoints*>(achievement.get())) points->AddPoints(1);
      Bounce();
    }
  } else {
    currentTile_ = nullptr;
  }
  OnNewTile.Invoke();
}

void PlayerMovement::Bounce() {
  if (animator_) {
    animator_->SetTrigger(kRotateHash);
    animator_->SetTrigger(kGrowHash);
  }
  Vibrate();
}

void PlayerMovement::Vibrate() {
  if (const Quillon::Audio::AudioCollection* sounds = hits.get()) sounds->PlayRandomClip();
  OnBounce.Invoke();
  // The default of 1 leaves vibration on while no setting is stored.
  if (Quillon::PersistentData::GetInt(kVibrationToggleKey, 1) == 1)
    AndroidVibrator::Vibrate(kVibrationMilliseconds);
}

void PlayerMovement::ToggleAIEnabled() {
  Quillon::PersistentData::SetInt(kAIEnabledKey, (Quillon::PersistentData::GetInt(kAIEnabledKey, 0) + 1) % 2);
}

REFLECT_TYPE(PlayerMovement, Quillon::UpdatingBehaviour) {
  type.Field("moveDelay", &PlayerMovement::moveDelay);
  type.Field("inputAxis", &PlayerMovement::inputAxis);
  type.Field("movementBoundarySize", &PlayerMovement::movementBoundarySize);
  type.Field("lerpSpeed", &PlayerMovement::lerpSpeed);
  type.Field("jumpCurve", &PlayerMovement::jumpCurve);
  type.Field("tileLayer", &PlayerMovement::tileLayer);
  type.Field("hits", &PlayerMovement::hits);
  type.Field("achievements", &PlayerMovement::achievements);
  type.Field("inputObject", &PlayerMovement::inputObject);
  type.ReadOnly("JumpCompletion", &PlayerMovement::JumpCompletion);
  type.ReadOnly("JumpPosition", &PlayerMovement::JumpPosition);
  type.ReadOnly("TargetX", &PlayerMovement::TargetX);
  type.Operation<&PlayerMovement::FindTile>("FindTile");
  type.Operation<&PlayerMovement::Bounce>("Bounce");
  type.Operation<&PlayerMovement::Vibrate>("Vibrate");
  type.Operation<&PlayerMovement::ToggleAIEnabled>("ToggleAIEnabled");
}
