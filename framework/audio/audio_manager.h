#pragma once
// AudioManager: the scene singleton that plays short sounds (bounces, hits,
// clicks, jingles) from a fixed pool of audio sources. Before each sound the
// settings of a "setting" source (output group, volume, loop, mute, bypass
// of effects, play-on-enable) are copied onto a free pooled source. When
// every pooled source is busy the sound is refused with the error
// "Could not play audio as audio manager has reached max size".
//
// Fades run as routines on the manager: the volume moves by FADE_DELAY ÷
// fadeTime per FADE_DELAY seconds of game time, counted from the game time
// that has really passed, so a full fade lasts fadeTime at any frame rate.
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/routine/routine.h"
#include "framework/core/singleton.h"

namespace Quillon::Audio {

class AudioManager : public engine::ComponentOf<AudioManager, Singleton<AudioManager>> {
 public:
  static constexpr float AUDIO_KILL_OFFSET = 0.2f;  // seconds
  static constexpr float FADE_DELAY = 0.02f;        // seconds between fade steps

  engine::Ref<engine::AudioSource> defaultSetting;  // also the template of the pooled sources
  int32_t poolSize = 10;
  std::vector<engine::Ref<engine::AudioSource>> pool;

  void Awake() override;

  // Each answers the pooled source that plays the clip, or none.
  engine::AudioSource* PlayAudio(engine::AudioClip* clip);
  engine::AudioSource* PlayAudio(engine::AudioClip* clip, engine::AudioSource* setting);
  engine::AudioSource* PlayWorldAudio(engine::AudioClip* clip, const engine::Vector3& position,
                                      engine::AudioSource* setting);
  // The source plays at the manager's position, attached to the manager
  // (the placement is not followed: a pooled source must not be destroyed
  // with another object).
  engine::AudioSource* PlayLocalAudio(engine::AudioClip* clip, const engine::Transform* placement,
                                      engine::AudioSource* setting);

  // Sets the volume to `fromVolume` (0 … 1) and fades it to `toVolume`
  // (0 … 1) over `fadeTime` seconds of game time; a fade to 0 stops the
  // source. Ends quietly when the source goes.
  engine::RoutineRef FadeAudio(engine::AudioSource* audio, float fadeTime, float fromVolume, float toVolume);
  // Fades `fromAudio` to 0 and `toAudio` to `toVolume`, both from their
  // current volumes, over `fadeTime`.
  void CrossFadeAudio(engine::AudioSource* fromAudio, engine::AudioSource* toAudio, float fadeTime,
                      float toVolume);
  bool IsPlaying(const engine::AudioClip* clip) const;

  // The settings copied from a setting source, in this order.
  static void CopySettings(const engine::AudioSource& from, engine::AudioSource& to);

 private:
  engine::Routine Fade(engine::Ref<engine::AudioSource> audio, float fadeTime, float toVolume);
};

}  // namespace Quillon::Audio
