/*
 * Forwards play and fade requests to the audio manager, adding this component's setting source,
 * fade time and position. The play methods answer the pooled source or null, and FadeAudio builds
 * on that answer: it plays first, then fades the source it got. Nothing is kept between calls.
 */
#include "framework/audio/audio_player.h"

#include "engine/reflect/type_builder.h"
#include "framework/audio/audio_collection.h"
#include "framework/audio/audio_manager.h"

namespace Quillon::Audio {

engine::AudioSource* AudioPlayer::PlayLocal(engine::AudioClip* clip) {
  AudioManager* manager = AudioManager::Instance();
  return manager ? manager->PlayLocalAudio(clip, &transform(), setting.get()) : nullptr;
}

engine::AudioSource* AudioPlayer::PlayWorld(engine::AudioClip* clip) {
  AudioManager* manager = AudioManager::Instance();
  return manager ? manager->PlayWorldAudio(clip, transform().position(), setting.get()) : nullptr;
}

// The collection supplies only the clip; this player's own setting is used, not the collection's.
engine::AudioSource* AudioPlayer::PlayRandomLocalAudio(const AudioCollection* collection) {
  return collection ? PlayLocal(collection->Random().get()) : nullptr;
}

engine::AudioSource* AudioPlayer::PlayRandomWorldAudio(const AudioCollection* collection) {
  return collection ? PlayWorld(collection->Random().get()) : nullptr;
}

// The check covers the manager's pool only and compares clip pointers, so the same clip playing on
// a source outside the pool does not hold this one back.
void AudioPlayer::PlayWorldAudioIfNotPlaying(engine::AudioClip* clip) {
  AudioManager* manager = AudioManager::Instance();
  if (manager && !manager->IsPlaying(clip)) PlayWorld(clip);
}

void AudioPlayer::FadeOutSource(engine::AudioSource* source) {
  AudioManager* manager = AudioManager::Instance();
  // Passing the source's current volume as the start makes the fade begin without a jump. Reaching
  // 0 stops the source, which frees a pooled one for other sounds.
  if (manager && source) manager->FadeAudio(source, fadeTime, source->volume(), 0);
}

void AudioPlayer::FadeToAudio(engine::AudioClip* clip) { FadeAudio(clip, 0, 1, AudioSpace::LOCAL); }

void AudioPlayer::FadeAudio(engine::AudioClip* clip, float fromVolume, float toVolume, AudioSpace space) {
  engine::AudioSource* source = space == AudioSpace::WORLD ? PlayWorld(clip) : PlayLocal(clip);
  // A non-null source can only have come from the manager, so the instance is used here without a
  // null check. The start volume is applied right after Play. With fadeTime 0 the volume goes to
  // `toVolume` without steps.
  if (source) AudioManager::Instance()->FadeAudio(source, fadeTime, fromVolume, toVolume);
}

}  // namespace Quillon::Audio

REFLECT_TYPE(Quillon::Audio::AudioPlayer, engine::Component) {
  using engine::AudioClip;
  using engine::AudioSource;
  using Quillon::Audio::AudioCollection;
  using Quillon::Audio::AudioPlayer;
  type.Field("setting", &AudioPlayer::setting);
  type.Field("fadeTime", &AudioPlayer::fadeTime);
  type.Operation("PlayLocal", [](AudioPlayer& p, AudioClip* clip) { p.PlayLocal(clip); });
  type.Operation("PlayWorld", [](AudioPlayer& p, AudioClip* clip) { p.PlayWorld(clip); });
  type.Operation("PlayRandomLocalAudio",
                 [](AudioPlayer& p, AudioCollection* c) { p.PlayRandomLocalAudio(c); });
  type.Operation("PlayRandomWorldAudio",
                 [](AudioPlayer& p, AudioCollection* c) { p.PlayRandomWorldAudio(c); });
  type.Operation<&AudioPlayer::PlayWorldAudioIfNotPlaying>("PlayWorldAudioIfNotPlaying");
  type.Operation<&AudioPlayer::FadeOutSource>("FadeOutSource");
  type.Operation<&AudioPlayer::FadeToAudio>("FadeToAudio");
}
