/*
 * Turns the music's position into a start time on the audio clock. Schedule picks the clip, works
 * out the wait in clip seconds, converts it with the master's pitch and queues both the sound and,
 * if wanted, the delayed event. Play skips this timing and starts at once, and StopScheduled
 * cancels what either of them began.
 */
#include "framework/audio/synced_audio_effect.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_engine.h"
#include "engine/reflect/type_builder.h"
#include "framework/audio/synced_audio_source.h"

namespace Quillon::Audio {

void SyncedAudioEffect::Awake() { Audio = GetComponent<engine::AudioSource>(); }

void SyncedAudioEffect::PickClip() {
  if (useAudioCollection && collection && Audio) Audio->SetClip(collection->Random().get());
}

void SyncedAudioEffect::Schedule() {
  // The clip is chosen first because its length enters the calculation below.
  PickClip();
  engine::AudioSource* audio = Audio.get();
  if (!audio) return;
  const engine::AudioClip* clip = audio->clip();
  double t = SyncedAudioSource::TimeUntilLoopExact();
  if (syncWithLoopEnd && clip) t -= static_cast<double>(clip->samples()) / engine::kAudioSampleRate;
  // Too late to end on the coming boundary, so the one after it is used. With 0.4 s left, a 1 s
  // clip and 4 s chunks, t is -0.6 and becomes 3.4.
  if (t < 0) t += SyncedAudioSource::ChunkLengthExact();
  SyncedAudioSource* master = SyncedAudioSource::Master();
  const engine::AudioSource* masterAudio = master ? master->Audio() : nullptr;
  const double pitch = masterAudio && masterAudio->pitch() > 0 ? masterAudio->pitch() : 1.0;
  // At pitch 2 the music passes 3.4 clip seconds in 1.7 real seconds. A missing master or a pitch
  // not above 0 counts as pitch 1.
  const double delay = (t + offset) * (1.0 / pitch);
  ScheduledPlayTime = engine::AudioSettings::dspTime() + delay;
  audio->PlayScheduled(ScheduledPlayTime);
  if (invokeEvent) {
    // One event is pending at a time: scheduling again replaces it.
    if (pendingPlay_) CancelInvoke(pendingPlay_);
    pendingPlay_ = Invoke(
        [this] {
          // Cleared before the event runs, so that a reaction calling Schedule keeps its new
          // handle.
          pendingPlay_ = 0;
          onPlay.Invoke();
        },
        static_cast<float>(delay));
  }
}

void SyncedAudioEffect::Play(int32_t sampleOffset) {
  PickClip();
  engine::AudioSource* audio = Audio.get();
  if (!audio) return;
  const int32_t samples = audio->clip() ? audio->clip()->samples() : 0;
  audio->SetTimeSamples(std::clamp(sampleOffset, 0, samples));
  audio->Play();
}

void SyncedAudioEffect::StopScheduled() {
  if (Audio) Audio->Stop();
  if (pendingPlay_) CancelInvoke(pendingPlay_);
  pendingPlay_ = 0;
}

}  // namespace Quillon::Audio

REFLECT_TYPE(Quillon::Audio::SyncedAudioEffect, engine::Component) {
  using Quillon::Audio::SyncedAudioEffect;
  type.Field("syncWithLoopEnd", &SyncedAudioEffect::syncWithLoopEnd);
  type.Field("offset", &SyncedAudioEffect::offset);
  type.Field("useAudioCollection", &SyncedAudioEffect::useAudioCollection);
  type.Field("collection", &SyncedAudioEffect::collection);
  type.Field("invokeEvent", &SyncedAudioEffect::invokeEvent);
  type.Field("onPlay", &SyncedAudioEffect::onPlay);
  type.Operation<&SyncedAudioEffect::Schedule>("Schedule");
  type.Operation<&SyncedAudioEffect::Play>("Play");
  type.Operation<&SyncedAudioEffect::StopScheduled>("StopScheduled");
}
