/*
 * Connects a track, the animator and two filters in both directions. Track state changes and the
 * world's loop event are written to animator integers, while the animator writes the cut-offs into
 * fields that Update passes on to the filters. Awake makes the subscriptions and bindings, and
 * OnDestroy must undo them because their callbacks capture this object.
 */
#include "framework/audio/synced_audio_animation.h"

#include "engine/reflect/type_builder.h"

namespace Quillon::Audio {

void SyncedAudioAnimation::Awake() {
  animator = GetComponent<engine::Animator>();
  syncedAudio = GetComponent<SyncedAudioSource>();
  lowPassFilter = GetComponent<engine::AudioLowPassFilter>();
  highPassFilter = GetComponent<engine::AudioHighPassFilter>();
  if (engine::Animator* a = animator.get()) {
    a->BindProperty("lowPassCutoff", [this](float hz) { lowPassCutoff = hz; });
    a->BindProperty("highPassCutoff", [this](float hz) { highPassCutoff = hz; });
  }
  if (SyncedAudioSource* track = syncedAudio.get())
    stateToken_ = track->StateChanged.Subscribe([this](SyncedAudioSource::PlayState state) {
      // The enum's numeric value reaches the animator, so reordering PlayState changes what its
      // transitions test.
      if (animator) animator->SetInteger(STATE_KEY, static_cast<int>(state));
    });
  loopToken_ = SyncedAudioSource::OnLoop().Subscribe([this] { OnLoop(); });
}

void SyncedAudioAnimation::OnDestroy() {
  if (SyncedAudioSource* track = syncedAudio.get(); track && stateToken_)
    track->StateChanged.Unsubscribe(stateToken_);
  stateToken_ = 0;
  if (loopToken_) SyncedAudioSource::OnLoop().Unsubscribe(loopToken_);
  loopToken_ = 0;
  if (engine::Animator* a = animator.get()) {
    a->UnbindProperty("lowPassCutoff");
    a->UnbindProperty("highPassCutoff");
  }
}

// Runs after the tracks have handled the same boundary through OnLoopInternal. A looping track
// started by that event is therefore already Playing here and counts this loop.
void SyncedAudioAnimation::OnLoop() {
  engine::Animator* a = animator.get();
  if (!a) return;
  if (syncedAudio && syncedAudio->State == SyncedAudioSource::PlayState::Playing)
    a->SetInteger(LOOP_COUNT_KEY, a->GetInteger(LOOP_COUNT_KEY) + 1);
  // Written at every loop, even when this object's own track is silent.
  a->SetInteger(PLAYING_COUNT_KEY, SyncedAudioSource::PlayingCount());
}

void SyncedAudioAnimation::Update() {
  // Comparing with the filter's current value avoids a set call in frames where the cut-off did
  // not change.
  if (lowPassFilter && lowPassFilter->cutoffFrequency() != lowPassCutoff)
    lowPassFilter->SetCutoffFrequency(lowPassCutoff);
  if (highPassFilter && highPassFilter->cutoffFrequency() != highPassCutoff)
    highPassFilter->SetCutoffFrequency(highPassCutoff);
}

void LoopCounterReset::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  animator.SetInteger(SyncedAudioAnimation::LOOP_COUNT_KEY, 0);
}

}  // namespace Quillon::Audio

REFLECT_TYPE(Quillon::Audio::LoopCounterReset, engine::StateBehaviour) {}

REFLECT_TYPE(Quillon::Audio::SyncedAudioAnimation, engine::Component) {
  using Quillon::Audio::SyncedAudioAnimation;
  type.Field("lowPassCutoff", &SyncedAudioAnimation::lowPassCutoff);
  type.Field("highPassCutoff", &SyncedAudioAnimation::highPassCutoff);
}
