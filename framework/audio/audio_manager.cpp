/*
 * Keeps a pool of audio sources on child objects and plays each sound on an idle one. The play
 * methods end in the two-argument PlayAudio, which copies settings, sets the clip and starts it;
 * the world and local variants then place the source. Fades are routines running on the manager
 * that move a source's volume in steps. Awake fills the pool, so a play before it finds no source.
 */
#include "framework/audio/audio_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"

namespace Quillon::Audio {

void AudioManager::Awake() {
  Singleton<AudioManager>::Awake();
  // Each pooled source is a copy of the setting source alone (not of its
  // object, which may be the manager's own), on a child of the manager.
  for (int32_t i = 0; i < poolSize; ++i) {
    engine::SceneObject& made = engine::SceneObject::Create("Pooled Audio " + std::to_string(i));
    made.SetParent(&gameObject(), false);
    auto copy = defaultSetting ? std::make_unique<engine::AudioSource>(*defaultSetting)
                               : std::make_unique<engine::AudioSource>();
    copy->SetClip(nullptr);  // a pooled source only plays what it is given
    pool.push_back(&static_cast<engine::AudioSource&>(made.AddComponent(std::move(copy))));
  }
}

void AudioManager::CopySettings(const engine::AudioSource& from, engine::AudioSource& to) {
  to.SetOutputAudioMixerGroup(from.outputAudioMixerGroup());
  to.SetVolume(from.volume());
  to.SetLoop(from.loop());
  to.SetMute(from.mute());
  to.SetBypassEffects(from.bypassEffects());
  to.SetPlayOnAwake(from.playOnAwake());
}

engine::AudioSource* AudioManager::PlayAudio(engine::AudioClip* clip) {
  return PlayAudio(clip, defaultSetting.get());
}

// Takes the first idle source in pool order. The given setting wins, then defaultSetting; with
// neither, the source keeps what its last use left. It is not moved here, so it sounds from where
// it was last placed.
engine::AudioSource* AudioManager::PlayAudio(engine::AudioClip* clip, engine::AudioSource* setting) {
  engine::AudioSource* free = nullptr;
  for (const engine::Ref<engine::AudioSource>& source : pool)
    if (source && !source->isPlaying()) {
      free = source.get();
      break;
    }
  if (!free) {
    engine::Log::Error("Could not play audio as audio manager has reached max size");
    return nullptr;
  }
  if (!setting) setting = defaultSetting.get();
  // Copied before every sound, so a volume left by an earlier fade on this pooled source does not
  // carry over.
  if (setting) CopySettings(*setting, *free);
  free->SetClip(clip);
  free->Play();
  return free;
}

engine::AudioSource* AudioManager::PlayWorldAudio(engine::AudioClip* clip, const engine::Vector3& position,
                                                  engine::AudioSource* setting) {
  engine::AudioSource* source = PlayAudio(clip, setting);
  if (source) source->transform().SetPosition(position);
  return source;
}

engine::AudioSource* AudioManager::PlayLocalAudio(engine::AudioClip* clip, const engine::Transform*,
                                                  engine::AudioSource* setting) {
  engine::AudioSource* source = PlayAudio(clip, setting);
  if (source) {
    // An earlier world sound may have left the source elsewhere, so it is attached again and moved
    // to the manager's own position.
    source->gameObject().SetParent(&gameObject(), false);
    source->transform().SetLocalPosition(engine::Vector3(0));
  }
  return source;
}

engine::RoutineRef AudioManager::FadeAudio(engine::AudioSource* audio, float fadeTime, float fromVolume,
                                           float toVolume) {
  if (!audio) return {};
  // Set before the routine starts, because Fade begins from whatever volume the source has.
  audio->SetVolume(std::clamp(fromVolume, 0.0f, 1.0f));
  return StartRoutine(Fade(audio, fadeTime, toVolume));
}

// Two independent routines; a null side is skipped. No start volume is set, so `toAudio` must
// begin below `toVolume` for a fade-in to be heard.
void AudioManager::CrossFadeAudio(engine::AudioSource* fromAudio, engine::AudioSource* toAudio,
                                  float fadeTime, float toVolume) {
  if (fromAudio) StartRoutine(Fade(fromAudio, fadeTime, 0));
  if (toAudio) StartRoutine(Fade(toAudio, fadeTime, toVolume));
}

// Holds the source as a Ref and tests it again after each wait, since it may be destroyed in
// between.
engine::Routine AudioManager::Fade(engine::Ref<engine::AudioSource> audio, float fadeTime, float toVolume) {
  // A volume outside 0 … 1 could never be reached, and a fade of no length
  // has no steps: both would never end.
  const float target = std::isfinite(toVolume) ? std::clamp(toVolume, 0.0f, 1.0f) : 0.0f;
  if (!audio) co_return;
  if (fadeTime > 0 && std::isfinite(fadeTime)) {
    // The direction is fixed once, from the starting volume. With fadeTime 2 the first step is
    // 0.02 / 2 = 0.01; if 0.1 s then pass, the next is 0.1 / 2 = 0.05.
    const bool down = audio->volume() > target;
    // The first step at once, then one per FADE_DELAY, each as large as the
    // game time that has passed since the last.
    float change = FADE_DELAY / fadeTime;
    double last = engine::Time::GameTime();
    while (audio && (down ? audio->volume() > target : audio->volume() < target)) {
      const float v = audio->volume();
      // The min and max stop a long step at the target, which ends the loop.
      audio->SetVolume(down ? std::max(target, v - change) : std::min(target, v + change));
      co_await engine::WaitForSeconds{FADE_DELAY};
      const double now = engine::Time::GameTime();
      change = static_cast<float>(now - last) / fadeTime;
      last = now;
    }
  }
  if (!audio) co_return;
  audio->SetVolume(target);
  if (target == 0) audio->Stop();
}

bool AudioManager::IsPlaying(const engine::AudioClip* clip) const {
  for (const engine::Ref<engine::AudioSource>& source : pool)
    if (source && source->clip() == clip && source->isPlaying()) return true;
  return false;
}

}  // namespace Quillon::Audio

REFLECT_TYPE(Quillon::Audio::AudioManager, engine::Component) {
  using engine::AudioClip;
  using Quillon::Audio::AudioManager;
  type.Field("defaultSetting", &AudioManager::defaultSetting);
  type.Field("poolSize", &AudioManager::poolSize);
  type.Operation("PlayAudio", [](AudioManager& m, AudioClip* clip) { m.PlayAudio(clip); });
}
