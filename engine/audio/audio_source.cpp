/*
 * Turns a source's settings and playback calls into commands for one engine voice, and answers
 * state and position without waiting for the mixer. Most setters store a value and mark the voice
 * dirty; BuildParams turns the stored fields into gains, step, group and filter coefficients.
 * Playback calls read Current, send a command, then record the expected result in commanded_ and
 * the shadow fields, which Current uses while that batch is pending. The voice is acquired by the
 * first start with a loaded clip and kept through Stop until Release.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_filters.h"
#include "engine/audio/audio_mixer.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace engine {
namespace {

uint64_t StepOf(float pitch) {
  return static_cast<uint64_t>(std::llround(static_cast<double>(pitch) * kUnitStep));
}

// Brings a position into 0 … frames - 1. The % operator keeps the sign of its left side, so a
// negative remainder needs one more length: with 1000 frames, -50 becomes 950 and 1200 becomes
// 200. No frames gives 0 instead of a division by zero.
int64_t Wrap(int64_t position, int64_t frames) {
  if (frames <= 0) return 0;
  const int64_t r = position % frames;
  return r < 0 ? r + frames : r;
}

}  // namespace

// The voice, engine_ and sentClip_ keep their defaults: with a shared voice number, both
// destructors would release the same voice. Filters are left out too, as OnEnable finds those on
// the copy's own object.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf(other),
      clip_(other.clip_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      mute_(other.mute_),
      bypassEffects_(other.bypassEffects_),
      playOnAwake_(other.playOnAwake_),
      ignoreListenerPause_(other.ignoreListenerPause_),
      group_(other.group_),
      panStereo_(other.panStereo_),
      spatialBlend_(other.spatialBlend_),
      minDistance_(other.minDistance_),
      maxDistance_(other.maxDistance_) {}

AudioSource::~AudioSource() { Release(); }

// --- Settings -----------------------------------------------------------------

AudioClip* AudioSource::clip() const { return clip_.get(); }

// Stop also clears the start position, and the new data reaches the voice at the next SendPlay.
// Setting the same clip again leaves the sound playing.
void AudioSource::SetClip(AudioClip* clip) {
  if (clip == clip_.get()) return;
  Stop();
  clip_ = clip;
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  SettingsChanged();
}
void AudioSource::SetPitch(float pitch) {
  pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, kMaxPitch) : 1.0f;
  SettingsChanged();
}
void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  SettingsChanged();
}
void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  SettingsChanged();
}
void AudioSource::SetBypassEffects(bool bypass) {
  bypassEffects_ = bypass;
  SettingsChanged();
}
void AudioSource::SetIgnoreListenerPause(bool ignore) {
  ignoreListenerPause_ = ignore;
  SettingsChanged();
}
AudioMixerGroup* AudioSource::outputAudioMixerGroup() const { return group_.get(); }
void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group) {
  group_ = group;
  groupIndex_ = -1;
  SettingsChanged();
}
void AudioSource::SetPanStereo(float pan) {
  panStereo_ = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
  SettingsChanged();
}
void AudioSource::SetSpatialBlend(float blend) {
  spatialBlend_ = std::isfinite(blend) ? std::clamp(blend, 0.0f, 1.0f) : 0.0f;
  SettingsChanged();
}
void AudioSource::SetMinDistance(float distance) {
  minDistance_ = std::isfinite(distance) ? std::max(distance, 0.01f) : 1.0f;
  SettingsChanged();
}
void AudioSource::SetMaxDistance(float distance) {
  maxDistance_ = std::isfinite(distance) ? std::max(distance, 0.01f) : 500.0f;
  SettingsChanged();
}

void AudioSource::SettingsChanged() {
  if (engine_ && voice_ >= 0) engine_->MarkDirty(voice_);
}

void AudioSource::BuildParams(VoiceParams& p) const {
  float pan = panStereo_;
  float attenuation = 1;
  if (spatialBlend_ > 0 && engine_) {
    const Vector3 offset = transform().position() - engine_->listenerPosition();
    const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // Beyond maxDistance_ the level stops falling rather than reaching silence. The inner max
    // keeps the bounds in order when maxDistance_ is the smaller, as std::clamp requires.
    const float reach = std::clamp(distance, minDistance_, std::max(minDistance_, maxDistance_));
    const Vector3 right = engine_->listenerRight();
    // With a unit right vector this is a cosine, 1 fully right and -1 fully left; almost at the
    // listener it is 0, avoiding a division by zero.
    const float side =
        distance > 1e-4f ? (offset.x * right.x + offset.y * right.y + offset.z * right.z) / distance : 0;
    pan += (side - pan) * spatialBlend_;
    // Inverse distance, blended in: with minDistance_ 1 and distance 4, a full blend gives 0.25
    // and a blend of 0.5 gives 1 + (0.25 - 1) * 0.5 = 0.625.
    attenuation += (minDistance_ / reach - 1) * spatialBlend_;
  }
  const float gain = mute_ ? 0 : volume_ * attenuation;
  // Panning lowers the far side and leaves the near one at full gain: pan 0.5 gives left 0.5 and
  // right 1, and the centre gives 1 on both.
  p.gainLeft = gain * (pan > 0 ? 1 - pan : 1);
  p.gainRight = gain * (pan < 0 ? 1 + pan : 1);
  p.step = StepOf(pitch_);
  p.loop = loop_;
  p.ignorePause = ignoreListenerPause_;
  p.group = 0;
  if (engine_ && group_) {
    auto* self = const_cast<AudioSource*>(this);
    if (groupIndex_ < 0) self->groupIndex_ = engine_->GroupIndex(group_.get());
    p.group = static_cast<int16_t>(groupIndex_);
  }
  const AudioFilter* low = lowPass_.get();
  const AudioFilter* high = highPass_.get();
  p.lowPass = !bypassEffects_ && low && low->isActiveAndEnabled();
  p.highPass = !bypassEffects_ && high && high->isActiveAndEnabled();
  if (p.lowPass) p.lowPassCoefficients = low->Coefficients();
  if (p.highPass) p.highPassCoefficients = high->Coefficients();
}

void AudioSource::AttachFilter(AudioFilter* filter) {
  (filter->kind() == AudioFilter::Kind::LowPass ? lowPass_ : highPass_) = filter;
  SettingsChanged();
}
// A filter that was already replaced in its slot matches nothing, so detaching it does not remove
// its successor.
void AudioSource::DetachFilter(const AudioFilter* filter) {
  if (lowPass_.get() == filter) lowPass_ = nullptr;
  if (highPass_.get() == filter) highPass_ = nullptr;
  SettingsChanged();
}

// --- Playback -----------------------------------------------------------------

AudioSource::Playback AudioSource::Current() const {
  // Without a voice, or once stopped, the answer is where the next start begins. SendPlay resets
  // that to 0, so a sound that ends by itself reads 0 unless a position was set meanwhile.
  if (!engine_ || voice_ < 0) return {startPosition_, startFraction_, VoiceState::Stopped};
  // The status may not reflect a command still under way, so the recorded state and position stand
  // in until its batch is applied.
  if (engine_->Pending(commandBatch_)) {
    if (commanded_ == VoiceState::Stopped) return {startPosition_, startFraction_, VoiceState::Stopped};
    return {shadowPosition_, shadowFraction_, commanded_};
  }
  const VoiceStatus& s = engine_->Status(voice_);
  if (s.state == VoiceState::Stopped) return {startPosition_, startFraction_, VoiceState::Stopped};
  return {s.position, s.fraction, s.state};
}

bool AudioSource::EnsureVoice() {
  if (voice_ >= 0) return true;
  engine_ = &World::Current().Service<AudioEngine>();
  voice_ = engine_->AcquireVoice(*this);
  return voice_ >= 0;
}

// Needs a voice. Callers read Current first, because once the batch counts as pending it would
// answer from shadow fields not yet updated; afterwards they set commanded_ and, unless stopping,
// the shadow position.
void AudioSource::Command(MixOp op, int64_t position, uint32_t fraction) {
  MixCommand c;
  c.op = op;
  c.voice = static_cast<uint16_t>(voice_);
  c.position = position;
  c.fraction = fraction;
  engine_->Send(c);
  commandBatch_ = engine_->openBatch();
}

// The command carries a bare pointer, so sentClip_ keeps the data alive while the voice may read
// it. The old data is handed to the engine, not dropped here, because the mixer can still be using
// it until it takes the command.
void AudioSource::SendClip() {
  const std::shared_ptr<const ClipData>& data = clip_->data();
  if (sentClip_ == data) return;
  MixCommand c;
  c.op = MixOp::SetClip;
  c.voice = static_cast<uint16_t>(voice_);
  c.clip = data.get();
  engine_->Send(c);
  engine_->Retire(std::move(sentClip_));
  sentClip_ = data;
}

// A negative `when` means start at once. Without a loaded clip or a voice no start is sent, and
// the start position is kept for a later try. The clip is sent before Play, so the voice has it
// when it starts.
void AudioSource::SendPlay(int64_t when) {
  AudioClip* clip = clip_.get();
  if (!clip || !clip->loaded() || !EnsureVoice()) return;
  SendClip();
  engine_->FlushVoice(voice_);
  const int64_t start = std::clamp<int64_t>(startPosition_, 0, clip->samples() - 1);
  MixCommand c;
  c.op = MixOp::Play;
  c.voice = static_cast<uint16_t>(voice_);
  c.position = start;
  c.fraction = startFraction_;
  c.when = when;
  engine_->Send(c);
  commandBatch_ = engine_->openBatch();
  commanded_ = when >= 0 ? VoiceState::Scheduled : VoiceState::Playing;
  shadowPosition_ = start;
  shadowFraction_ = startFraction_;
  startPosition_ = 0;
  startFraction_ = 0;
}

void AudioSource::Play() { SendPlay(-1); }

void AudioSource::PlayScheduled(double dspTime) {
  // Held at 0 or above because SendPlay takes a negative frame as an immediate start; a non-finite
  // time becomes frame 0.
  const double frame = std::isfinite(dspTime) ? std::max(0.0, dspTime) * kAudioSampleRate : 0.0;
  SendPlay(static_cast<int64_t>(std::llround(frame)));
}

void AudioSource::Stop() {
  startPosition_ = 0;
  startFraction_ = 0;
  if (voice_ < 0 || Current().state == VoiceState::Stopped) return;
  Command(MixOp::Stop);
  commanded_ = VoiceState::Stopped;
}

void AudioSource::Pause() {
  const Playback now = Current();
  if (now.state != VoiceState::Playing && now.state != VoiceState::Scheduled) return;
  Command(MixOp::Pause);
  commanded_ = VoiceState::Paused;
  shadowPosition_ = now.position;
  shadowFraction_ = now.fraction;
}

void AudioSource::UnPause() {
  const Playback now = Current();
  if (now.state != VoiceState::Paused) return;
  Command(MixOp::Resume);
  commanded_ = VoiceState::Playing;
  shadowPosition_ = now.position;
  shadowFraction_ = now.fraction;
}

bool AudioSource::isPlaying() const {
  const VoiceState s = Current().state;
  return s == VoiceState::Playing || s == VoiceState::Scheduled;
}

bool AudioSource::isPaused() const { return Current().state == VoiceState::Paused; }

int64_t AudioSource::positionSamples() const { return Current().position; }
uint32_t AudioSource::positionFraction() const { return Current().fraction; }

float AudioSource::time() const {
  const Playback now = Current();
  return static_cast<float>((static_cast<double>(now.position) + now.fraction / 4294967296.0) /
                            kAudioSampleRate);
}

int AudioSource::timeSamples() const { return static_cast<int>(Current().position); }

void AudioSource::SetTime(float seconds) {
  const double frames =
      std::isfinite(seconds) ? std::max(0.0, static_cast<double>(seconds)) * kAudioSampleRate : 0;
  const double whole = std::floor(frames);
  // The part after the whole sample, in steps of 1/2^32: 10.25 frames gives 10 and 0.25 *
  // 4294967296 = 1073741824. The cap keeps the conversion within 32 bits.
  const auto fraction = static_cast<uint32_t>(std::min((frames - whole) * 4294967296.0, 4294967295.0));
  const int64_t last = clip_ && clip_->loaded() ? clip_->samples() - 1 : 0;
  int64_t position = static_cast<int64_t>(whole);
  uint32_t part = fraction;
  if (position > last) {
    position = last;
    part = 0;
  }
  // Stored even while playing, so if the sound ends by itself or Play is called again, the next
  // start begins here. Stop clears it.
  startPosition_ = position;
  startFraction_ = part;
  const Playback now = Current();
  if (now.state == VoiceState::Stopped) return;
  Command(MixOp::Seek, position, part);
  commanded_ = now.state;
  shadowPosition_ = position;
  shadowFraction_ = part;
}

void AudioSource::SetTimeSamples(int samples) {
  const int64_t last = clip_ && clip_->loaded() ? clip_->samples() - 1 : 0;
  const int64_t position = std::clamp<int64_t>(samples, 0, last);
  startPosition_ = position;
  startFraction_ = 0;
  const Playback now = Current();
  if (now.state == VoiceState::Stopped) return;
  Command(MixOp::Seek, position, 0);
  commanded_ = now.state;
  shadowPosition_ = position;
  shadowFraction_ = 0;
}

void AudioSource::AlignTo(const AudioSource& reference, int64_t offsetSamples) {
  // The command names the reference by voice number, which has a meaning only within one engine,
  // so both sources must hold voices of the same one.
  if (&reference == this || voice_ < 0 || reference.voice_ < 0 || reference.engine_ != engine_) return;
  if (!clip_ || !clip_->loaded()) return;
  const Playback now = Current();
  const Playback there = reference.Current();
  if (now.state == VoiceState::Stopped || there.state == VoiceState::Stopped) return;
  MixCommand c;
  c.op = MixOp::Align;
  c.voice = static_cast<uint16_t>(voice_);
  c.other = static_cast<uint16_t>(reference.voice_);
  c.position = offsetSamples;
  engine_->Send(c);
  commandBatch_ = engine_->openBatch();
  commanded_ = now.state;
  // An estimate from the main thread, used until the mixer's own result arrives: reference at 900,
  // offset 200 and 1000 samples give 100.
  shadowPosition_ = Wrap(there.position + offsetSamples, clip_->samples());
  shadowFraction_ = there.fraction;
}

// --- Lifecycle ----------------------------------------------------------------

void AudioSource::OnEnable() {
  // Filters enabled before this source was added attach now.
  const SceneObject& object = gameObject();
  // This runs before Play, so the first start already has its filters. Of two enabled filters of
  // one kind, the later component takes the slot.
  for (size_t i = 0; i < object.componentCount(); ++i)
    if (auto* f = dynamic_cast<AudioFilter*>(&object.GetComponentAt(i)); f && f->isActiveAndEnabled())
      (f->kind() == AudioFilter::Kind::LowPass ? lowPass_ : highPass_) = f;
  if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

// The commands go out before the voice number is given back, and voice_ = -1 makes a second call
// do nothing. engine_ is a bare pointer, so the engine must outlive a source that holds a voice.
void AudioSource::Release() {
  if (!engine_ || voice_ < 0) return;
  MixCommand c;
  c.voice = static_cast<uint16_t>(voice_);
  c.op = MixOp::SetClip;  // stops the voice and lets go of the clip
  c.clip = nullptr;
  engine_->Send(c);
  engine_->Retire(std::move(sentClip_));
  engine_->ReleaseVoice(voice_);
  voice_ = -1;
}

}  // namespace engine

// Values written by reflection go through the setters, so they get the same limits as calls from
// code.
REFLECT_TYPE(engine::AudioSource, engine::Component) {
  using engine::AudioClip;
  using engine::AudioMixerGroup;
  using engine::AudioSource;
  using engine::Ref;
  type.Property(
      "clip", [](const AudioSource& s) { return Ref<AudioClip>(s.clip()); },
      [](AudioSource& s, Ref<AudioClip> c) { s.SetClip(c.get()); });
  type.Property(
      "outputAudioMixerGroup",
      [](const AudioSource& s) { return Ref<AudioMixerGroup>(s.outputAudioMixerGroup()); },
      [](AudioSource& s, Ref<AudioMixerGroup> g) { s.SetOutputAudioMixerGroup(g.get()); });
  type.Property("volume", &AudioSource::volume, &AudioSource::SetVolume);
  type.Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch);
  type.Property("loop", &AudioSource::loop, &AudioSource::SetLoop);
  type.Property("mute", &AudioSource::mute, &AudioSource::SetMute);
  type.Property("bypassEffects", &AudioSource::bypassEffects, &AudioSource::SetBypassEffects);
  type.Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake);
  type.Property("ignoreListenerPause", &AudioSource::ignoreListenerPause,
                &AudioSource::SetIgnoreListenerPause);
  type.Property("panStereo", &AudioSource::panStereo, &AudioSource::SetPanStereo);
  type.Property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::SetSpatialBlend);
  type.Property("minDistance", &AudioSource::minDistance, &AudioSource::SetMinDistance);
  type.Property("maxDistance", &AudioSource::maxDistance, &AudioSource::SetMaxDistance);
  type.Operation<&AudioSource::Play>("Play");
  type.Operation<&AudioSource::Stop>("Stop");
  type.Operation<&AudioSource::Pause>("Pause");
  type.Operation<&AudioSource::UnPause>("UnPause");
  type.Operation<&AudioSource::PlayScheduled>("PlayScheduled");
  type.Operation<&AudioSource::SetTime>("SetTime");
}
