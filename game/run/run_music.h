#pragma once
// The run's music on a theme's music object: a synced multi-track
// arrangement that plays its base loop while the theme is shown, the full
// arrangement during a run, and follows the row's speed by its pitch
// (between Initialize and Deinitialize).
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/callback_list.h"
#include "engine/scene/component.h"
#include "framework/audio/synced_audio_effect.h"
#include "framework/audio/synced_audio_mixer.h"
#include "framework/audio/synced_audio_source.h"
#include "framework/audio/synced_audio_track_list.h"

class PlayerRun;

class ScrollMusic : public engine::ComponentOf<ScrollMusic> {
 public:
  // Played once when a run's music starts.
  engine::Ref<engine::AudioClip> startHit;
  // The base loop.
  engine::Ref<Quillon::Audio::SyncedAudioSource> baseAudio;

  // Gathered at creation from the object and its descendants.
  std::vector<engine::Ref<Quillon::Audio::SyncedAudioSource>> audios;
  std::vector<engine::Ref<engine::Animator>> animatedAudios;
  std::vector<engine::Ref<Quillon::Audio::SyncedAudioEffect>> effects;
  std::vector<engine::Ref<Quillon::Audio::SyncedAudioTrackList>> tracklists;
  engine::Ref<Quillon::Audio::SyncedAudioMixer> mixer;

  // The pitch follows the row's speed from now on.
  void Initialize();
  void Deinitialize();
  // Every source's and effect's player takes the row's speed multiplier as its pitch.
  void UpdatePitch();
  // The run's music: the start hit, then the whole arrangement, mixed.
  void Play();
  // Only while the music object is active: everything stops and starts over.
  void Stop();
  void PlayBase();
  void StopBase();

  void Awake() override;
  void OnDestroy() override;

 private:
  PlayerRun* followed_ = nullptr;
  engine::CallbackToken speedToken_{};
};
