/*
 * Passes on the synced music's beat event and works out how long ago the master track's current
 * beat fell.
 */
#include "game/run/music_beat.h"

#include "engine/audio/audio_source.h"
#include "framework/audio/synced_audio_source.h"

using Quillon::Audio::SyncedAudioSource;

engine::CallbackList<>& MusicBeat() { return SyncedAudioSource::OnBeat(); }

std::optional<double> SecondsSinceMusicBeat() {
  SyncedAudioSource* master = SyncedAudioSource::Master();
  engine::AudioSource* audio = master ? master->Audio() : nullptr;
  if (!audio || master->bpm <= 0) return std::nullopt;
  // At 120 bpm a beat lasts 0.5 s: position 5.2 s at beat 10 is 0.2 s past it, or 0.1 real seconds
  // at pitch 2.
  const double beatLength = static_cast<double>(SyncedAudioSource::SECONDS_PER_MINUTE) / master->bpm;
  const double position = static_cast<double>(audio->timeSamples()) / engine::kAudioSampleRate;
  const double pastBeat = position - master->CurrentBeat() * beatLength;
  const double pitch = audio->pitch() > 0 ? audio->pitch() : 1.0;
  return pastBeat > 0 ? pastBeat / pitch : 0.0;
}
