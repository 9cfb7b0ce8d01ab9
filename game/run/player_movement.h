#pragma once
// The character. It never travels forward: the row scrolls towards it. It
// bounces in place from the tile it stands on to the next one, in the time
// the row needs to carry that tile under it, slides sideways after the
// steering axis, and tests its landing when the next tile has arrived: a hit
// makes the tile react and score, a miss leaves it without a current tile
// (its controller then loses the run).
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/animation_curve.h"
#include "engine/core/asset.h"
#include "engine/core/callback_list.h"
#include "engine/scene/layers.h"
#include "framework/audio/audio_collection.h"
#include "framework/core/behaviours.h"
#include "game/run/player_run.h"
#include "game/run/player_steering.h"

class PlayerMovement : public engine::ComponentOf<PlayerMovement, Quillon::UpdatingBehaviour> {
 public:
  // Half of the character's width along x, for the landing test.
  static constexpr float kHalfWidth = 0.5f;
  static constexpr int64_t kVibrationMilliseconds = 25;
  // The entity data that holds the character's bounce sounds.
  static constexpr const char* kBounceAudioKey = "BounceAudio";

  // --- Read by the run -------------------------------------------------------
  // 0 at the current tile, 1 when the next tile has arrived.
  float JumpCompletion() const { return jumpCompletion_; }
  // Distance along z between the current tile and the character.
  float JumpPosition() const { return jumpPosition_; }
  // The tile last landed on; none after a miss.
  RowTile* CurrentTile() const { return currentTile_.get(); }
  RowTile* NextTile() const { return nextTile_.get(); }
  // Landing point x of the tile after the one just landed on.
  float TargetX() const { return targetX_; }

  // Raised after every landing test, hit or miss.
  engine::CallbackList<> OnNewTile;
  // Raised on every bounce effect.
  engine::CallbackList<> OnBounce;

  // --- Settings ----------------------------------------------------------------
  // Steering ramps in over this time after the run starts (seconds).
  float moveDelay = 1;
  std::string inputAxis = "Horizontal";
  // Sideways reach from the start position.
  float movementBoundarySize = 4;
  // How fast the character follows its sideways target.
  float lerpSpeed = 20;
  // Height profile of a jump over [0, 1].
  engine::AnimationCurve jumpCurve;
  // Only tiles on these layers can be landed on.
  engine::LayerMask tileLayer = engine::LayerMask::Everything();
  // Bounce sounds: on the first frame, the "BounceAudio" data of the entity
  // this character represents (its Identification); none without one.
  engine::Ref<Quillon::Audio::AudioCollection> hits;
  // Each gets one point per landing (anything that holds points).
  std::vector<engine::Ref<engine::Asset>> achievements;
  // The object that provides the input source.
  engine::Ref<engine::Object> inputObject;

  // --- Steering input --------------------------------------------------------------
  bool InputEnabled = true;
  // The resolved input source; none once its object is gone.
  SteeringInput* Input() const { return inputSource_ ? input_ : nullptr; }
  // Takes `object` as the input object and resolves its input source.
  void SetInputObject(engine::Object* object);

  // --- State -----------------------------------------------------------------
  int jumpHash = engine::Animator::StringToHash("Jump");
  // Time of the last frame without a run in progress.
  float startTime = 0;
  engine::Vector3 defaultPosition{0};
  float minPosition = 0;
  float maxPosition = 0;
  bool allowTappingControl = false;

  // Resumes the run from `current` towards `next`.
  void Continue(RowTile* current, RowTile* next);
  // The jump's height now (also takes the tile after the current one as next).
  float GetJumpValue();
  // The landing test.
  void FindTile();
  // Animator triggers "Rotate" and "Grow", then Vibrate.
  void Bounce();
  // Sound, OnBounce, then the device's vibration when "VibrationToggle" is 1.
  void Vibrate();
  // "AIEnabled" = ("AIEnabled" + 1) mod 2.
  void ToggleAIEnabled();

  void Awake() override;
  void Start() override;
  void ElectedUpdate() override;

 private:
  float Now() const;

  engine::Ref<engine::Animator> animator_;
  SteeringInput* input_ = nullptr;
  // The input object the source was resolved from (the source goes with it).
  engine::Ref<engine::Object> inputSource_;
  TileRef currentTile_;
  TileRef nextTile_;
  float jumpCompletion_ = 0;
  float jumpPosition_ = 0;
  float targetX_ = 0;
};
