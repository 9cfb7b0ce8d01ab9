/*
 * Moves a track on to its next clip from two triggers that meet in NextTrack. OnEnable subscribes
 * to the track's state changes and to the world's loop event; each handler tests changeOnLoop when
 * it fires, so one trigger acts at a time, and OnDisable drops both tokens. The counter stopCount
 * decides when a swap is due and which entry an ordered swap asks for.
 */
#include "framework/audio/synced_audio_track_list.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"

namespace Quillon::Audio {

void SyncedAudioTrackList::Awake() {
  if (!syncedAudioSource) syncedAudioSource = GetComponent<SyncedAudioSource>();
}

void SyncedAudioTrackList::OnEnable() {
  if (SyncedAudioSource* track = syncedAudioSource.get())
    stateToken_ = track->StateChanged.Subscribe([this](SyncedAudioSource::PlayState state) {
      if (state == SyncedAudioSource::PlayState::Stopped && !changeOnLoop) NextTrack(false);
    });
  loopToken_ = SyncedAudioSource::OnLoop().Subscribe([this] {
    if (changeOnLoop) NextTrack(true);
  });
}

void SyncedAudioTrackList::OnDisable() {
  // A zero token means OnEnable found no track, so there is nothing to unsubscribe.
  if (SyncedAudioSource* track = syncedAudioSource.get(); track && stateToken_)
    track->StateChanged.Unsubscribe(stateToken_);
  stateToken_ = 0;
  SyncedAudioSource::OnLoop().Unsubscribe(loopToken_);
  loopToken_ = 0;
}

void SyncedAudioTrackList::NextTrack(bool keepPlaying) {
  // Counts before testing: with playCount 3, calls 1 and 2 return and call 3 swaps. The lower
  // bound of 1 keeps a playCount of 0 from dividing by zero.
  ++stopCount;
  if (stopCount % std::max<int32_t>(1, playCount) != 0) return;
  SyncedAudioSource* track = syncedAudioSource.get();
  engine::AudioSource* audio = track ? track->Audio() : nullptr;
  if (!audio || !tracklist) return;
  // Read before SetClip stops the source, because a swap that keeps playing continues from this
  // position.
  const int64_t position = audio->positionSamples();
  engine::AudioClip* next = orderedTrackList ? tracklist->Get(stopCount).get() : tracklist->Random().get();
  audio->SetClip(next);  // a new clip stops the source
  if (keepPlaying && track->State == SyncedAudioSource::PlayState::Playing && next) {
    audio->Play();
    audio->SetTimeSamples(static_cast<int>(std::clamp<int64_t>(position, 0, next->samples())));
  }
}

void SyncedAudioTrackList::ResetTrack() {
  SyncedAudioSource* track = syncedAudioSource.get();
  engine::AudioSource* audio = track ? track->Audio() : nullptr;
  if (audio && tracklist) audio->SetClip(tracklist->Get(0).get());
}

bool SyncedAudioTrackList::OnFieldsWritten(std::string&, std::string&) {
  playCount = std::max<int32_t>(1, playCount);
  return true;
}

}  // namespace Quillon::Audio

REFLECT_TYPE(Quillon::Audio::SyncedAudioTrackList, engine::Component) {
  using Quillon::Audio::SyncedAudioTrackList;
  type.Field("orderedTrackList", &SyncedAudioTrackList::orderedTrackList);
  type.Field("changeOnLoop", &SyncedAudioTrackList::changeOnLoop);
  type.Field("playCount", &SyncedAudioTrackList::playCount);
  type.Field("tracklist", &SyncedAudioTrackList::tracklist);
  type.Field("syncedAudioSource", &SyncedAudioTrackList::syncedAudioSource);
  type.Operation<&SyncedAudioTrackList::ResetTrack>("ResetTrack");
}
