#pragma once
// TrackPlayer: switches the background track with a cross-fade. The current
// track and its running fade-in are shared by every track player of the
// world: a new track fades in from `clipIn` seconds while the previous one
// fades out and stops.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"

namespace Quillon::Audio {

class TrackPlayer : public engine::ComponentOf<TrackPlayer> {
 public:
  bool playOnEnable = true;
  float fadeTime = 3;
  float clipIn = 0;  // seconds into the clip where a new track starts
  engine::Ref<engine::AudioClip> clip;
  engine::Ref<engine::AudioSource> setting;

  // Shared by every track player of the current world.
  static engine::AudioSource* trackSource();
  static engine::RoutineRef fadeInRoutine();

  void Play();
  void PlayClip(engine::AudioClip* clip);

  void OnEnable() override;
};

}  // namespace Quillon::Audio
