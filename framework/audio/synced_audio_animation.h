#pragma once
// SyncedAudioAnimation: feeds a track's playback into the animator on its
// object (integers "State", "LoopCount" and "PlayingCount"), and applies
// the two cut-offs that the animator animates to the low-pass and high-pass
// filters of the object, when they are there.
//
// LoopCounterReset: a state behaviour (registered as "LoopCounterReset")
// that sets "LoopCount" back to 0 whenever its state is entered.
#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour.h"
#include "engine/audio/audio_filters.h"
#include "engine/core/callback_list.h"
#include "engine/scene/component.h"
#include "framework/audio/synced_audio_source.h"

namespace Quillon::Audio {

class SyncedAudioAnimation : public engine::ComponentOf<SyncedAudioAnimation> {
 public:
  static constexpr const char* STATE_KEY = "State";
  static constexpr const char* LOOP_COUNT_KEY = "LoopCount";
  static constexpr const char* PLAYING_COUNT_KEY = "PlayingCount";

  float lowPassCutoff = 5000;
  float highPassCutoff = 5000;
  engine::Ref<engine::Animator> animator;
  engine::Ref<SyncedAudioSource> syncedAudio;
  engine::Ref<engine::AudioLowPassFilter> lowPassFilter;
  engine::Ref<engine::AudioHighPassFilter> highPassFilter;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void OnLoop();
  engine::CallbackToken stateToken_ = 0;
  engine::CallbackToken loopToken_ = 0;
};

class LoopCounterReset : public engine::StateBehaviourOf<LoopCounterReset> {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

}  // namespace Quillon::Audio
