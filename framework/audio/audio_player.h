#pragma once
// AudioPlayer: plays clips through the audio manager at its own object,
// either attached to the manager (LOCAL) or as a world sound at its
// position (WORLD), with its own setting source and fade time.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"

namespace Quillon::Audio {

class AudioCollection;

class AudioPlayer : public engine::ComponentOf<AudioPlayer> {
 public:
  enum class AudioSpace : int32_t { LOCAL = 0, WORLD = 1 };

  engine::Ref<engine::AudioSource> setting;
  float fadeTime = 2;

  engine::AudioSource* PlayLocal(engine::AudioClip* clip);
  engine::AudioSource* PlayWorld(engine::AudioClip* clip);
  engine::AudioSource* PlayRandomLocalAudio(const AudioCollection* collection);
  engine::AudioSource* PlayRandomWorldAudio(const AudioCollection* collection);
  // Nothing while the clip is playing on the manager.
  void PlayWorldAudioIfNotPlaying(engine::AudioClip* clip);
  void FadeOutSource(engine::AudioSource* source);
  // Plays the clip as a local sound and fades it in from 0 to 1 over fadeTime.
  void FadeToAudio(engine::AudioClip* clip);
  // Plays the clip in `space` and fades it from `fromVolume` to `toVolume`
  // over fadeTime.
  void FadeAudio(engine::AudioClip* clip, float fromVolume, float toVolume, AudioSpace space);
};

}  // namespace Quillon::Audio
