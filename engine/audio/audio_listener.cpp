/*
 * Forwards the static pause and volume calls to the current world's AudioEngine, and enters or
 * removes this listener there as it is enabled or disabled.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace engine {

bool AudioListener::pause() { return World::Current().Service<AudioEngine>().paused(); }
void AudioListener::SetPause(bool paused) { World::Current().Service<AudioEngine>().SetPaused(paused); }
float AudioListener::volume() { return World::Current().Service<AudioEngine>().volume(); }
void AudioListener::SetVolume(float volume) { World::Current().Service<AudioEngine>().SetVolume(volume); }

void AudioListener::OnEnable() { World::Current().Service<AudioEngine>().AddListener(*this); }
void AudioListener::OnDisable() {
  // FindService can answer null, so a listener disabled when there is no engine has nothing to
  // leave.
  if (AudioEngine* engine = World::Current().FindService<AudioEngine>()) engine->RemoveListener(*this);
}

}  // namespace engine

REFLECT_TYPE(engine::AudioListener, engine::Component) {}
