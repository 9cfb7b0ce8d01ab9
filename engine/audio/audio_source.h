#pragma once
// AudioSource: plays a clip on one voice of the world's audio engine.
//
// Settings (clip, volume, pitch, loop, mute, output group, filters, pan and
// distance) are sent to the mixer once per frame when they change. Play,
// PlayScheduled, Stop, Pause, UnPause and the position setters are sent in
// the frame's batch and take effect together on the mixer's next block.
//
// What the source answers (isPlaying, time, timeSamples) comes from the
// mixer's status taken at the start of the frame; after a command of this
// frame, it answers what that command set until the mixer has applied it.
//
// The position is a whole sample count plus a fraction: at pitch p it
// advances by p samples per output sample, in exact fixed point, so sources
// started on the same sample with the same pitch never drift apart, and
// AlignTo puts one exactly on another's position (on the mixer's side, so
// no latency gets in between).
//
// Play starts from the position set since the source last started (0 when
// none was set); Stop returns it to 0. A new clip stops the source. The
// source plays when enabled if playOnAwake is set, and stops when disabled.
#include <cstdint>
#include <memory>

#include "engine/audio/mixer.h"
#include "engine/scene/component.h"

namespace engine {

class AudioClip;
class AudioEngine;
class AudioMixerGroup;
class AudioFilter;

class AudioSource : public ComponentOf<AudioSource> {
 public:
  static constexpr float kMaxPitch = 3;

  AudioSource() = default;
  // A copy has the settings, not the playback.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  // --- Settings ------------------------------------------------------------
  AudioClip* clip() const;
  void SetClip(AudioClip* clip);
  float volume() const { return volume_; }
  void SetVolume(float volume);  // 0 … 1
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);  // 0 … kMaxPitch
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  bool mute() const { return mute_; }
  void SetMute(bool mute);
  bool bypassEffects() const { return bypassEffects_; }
  void SetBypassEffects(bool bypass);
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
  bool ignoreListenerPause() const { return ignoreListenerPause_; }
  void SetIgnoreListenerPause(bool ignore);
  AudioMixerGroup* outputAudioMixerGroup() const;
  void SetOutputAudioMixerGroup(AudioMixerGroup* group);
  // -1 (left) … 1 (right).
  float panStereo() const { return panStereo_; }
  void SetPanStereo(float pan);
  // 0: heard the same everywhere; 1: fully placed at the object's position
  // relative to the listener (quieter with distance beyond minDistance,
  // panned to the listener's side).
  float spatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float blend);
  float minDistance() const { return minDistance_; }
  void SetMinDistance(float distance);
  float maxDistance() const { return maxDistance_; }
  void SetMaxDistance(float distance);

  // --- Playback ------------------------------------------------------------
  void Play();
  // Starts on the output clock at `dspTime` seconds (AudioSettings::dspTime),
  // on that very sample; a time already past starts at once.
  void PlayScheduled(double dspTime);
  void Stop();
  void Pause();
  void UnPause();
  // True while playing, and from PlayScheduled until the scheduled sound ends.
  bool isPlaying() const;
  bool isPaused() const;

  // The position in the clip, in seconds and in samples.
  float time() const;
  void SetTime(float seconds);
  int timeSamples() const;
  void SetTimeSamples(int samples);
  // The same, exactly: whole samples and the fraction (of 2^32).
  int64_t positionSamples() const;
  uint32_t positionFraction() const;
  // Puts this source at `reference`'s position plus `offsetSamples`
  // (wrapped into this clip), with the reference's fraction. Needs both to
  // be playing or paused; nothing otherwise.
  void AlignTo(const AudioSource& reference, int64_t offsetSamples);

  // --- Lifecycle -----------------------------------------------------------
  void OnEnable() override;
  void OnDisable() override;

  // --- For the engine and the filters ------------------------------------
  void BuildParams(VoiceParams& out) const;
  void AttachFilter(AudioFilter* filter);
  void DetachFilter(const AudioFilter* filter);
  // A filter or the group changed: send the settings again.
  void SettingsChanged();
  int voice() const { return voice_; }

 private:
  struct Playback {
    int64_t position;
    uint32_t fraction;
    VoiceState state;
  };

  Playback Current() const;
  bool EnsureVoice();
  void SendClip();
  void SendPlay(int64_t when);
  void Command(MixOp op, int64_t position = 0, uint32_t fraction = 0);
  void Release();

  Ref<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  bool bypassEffects_ = false;
  bool playOnAwake_ = true;
  bool ignoreListenerPause_ = false;
  Ref<AudioMixerGroup> group_;
  int groupIndex_ = -1;  // resolved on the engine; -1: not yet
  float panStereo_ = 0;
  float spatialBlend_ = 0;
  float minDistance_ = 1;
  float maxDistance_ = 500;
  Ref<AudioFilter> lowPass_;
  Ref<AudioFilter> highPass_;

  // Playback, as the main thread commanded it.
  AudioEngine* engine_ = nullptr;
  int voice_ = -1;
  std::shared_ptr<const ClipData> sentClip_;  // the clip data the voice holds
  VoiceState commanded_ = VoiceState::Stopped;
  uint64_t commandBatch_ = 0;  // batch of the last start, stop or seek
  int64_t shadowPosition_ = 0;
  uint32_t shadowFraction_ = 0;
  // A position set while stopped: where the next start begins.
  int64_t startPosition_ = 0;
  uint32_t startFraction_ = 0;
};

}  // namespace engine
