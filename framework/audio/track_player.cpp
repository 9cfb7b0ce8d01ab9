/*
 * Gets a source for the clip from the AudioManager and cross-fades to it from the world's current
 * one. TrackState is a world service, so whichever player plays next finds the source and fade-in
 * that the previous one left. PlayClip ends that fade-in, fades the old source out, then records
 * the new source and its fade-in for the next call.
 */
#include "framework/audio/track_player.h"

#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "framework/audio/audio_manager.h"

namespace Quillon::Audio {
namespace {

// The current background track of a world, and its fade-in.
struct TrackState {
  engine::Ref<engine::AudioSource> trackSource;
  engine::RoutineRef fadeInRoutine;
};

TrackState& State() { return engine::World::Current().Service<TrackState>(); }

}  // namespace

engine::AudioSource* TrackPlayer::trackSource() { return State().trackSource.get(); }
engine::RoutineRef TrackPlayer::fadeInRoutine() { return State().fadeInRoutine; }

void TrackPlayer::Play() { PlayClip(clip.get()); }

void TrackPlayer::PlayClip(engine::AudioClip* newClip) {
  clip = newClip;
  AudioManager* manager = AudioManager::Instance();
  if (!manager) return;
  engine::AudioSource* source = manager->PlayAudio(newClip, setting.get());
  TrackState& state = State();
  // Ended before the fade-out begins; otherwise a fade-in still running would pull the same source
  // the other way.
  if (state.fadeInRoutine) manager->StopRoutine(state.fadeInRoutine);
  // When the manager hands back the source that is already current, it is not faded out, as that
  // would work against its fade-in below.
  if (engine::AudioSource* current = state.trackSource.get(); current && current != source)
    manager->FadeAudio(current, fadeTime, 1, 0);
  if (!source) return;
  state.fadeInRoutine = manager->FadeAudio(source, fadeTime, 0, 1);
  state.trackSource = source;
  source->SetTime(clipIn);
}

void TrackPlayer::OnEnable() {
  if (playOnEnable) Play();
}

}  // namespace Quillon::Audio

REFLECT_TYPE(Quillon::Audio::TrackPlayer, engine::Component) {
  using Quillon::Audio::TrackPlayer;
  type.Field("playOnEnable", &TrackPlayer::playOnEnable);
  type.Field("fadeTime", &TrackPlayer::fadeTime);
  type.Field("clipIn", &TrackPlayer::clipIn);
  type.Field("clip", &TrackPlayer::clip);
  type.Field("setting", &TrackPlayer::setting);
  type.Operation<&TrackPlayer::Play>("Play");
  type.Operation<&TrackPlayer::PlayClip>("PlayClip");
}
