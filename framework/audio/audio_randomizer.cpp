#include "framework/audio/audio_randomizer.h"

#include "engine/reflect/type_builder.h"
#include "framework/audio/audio_collection.h"

namespace Quillon::Audio {

void AudioRandomizer::Awake() { audioSource = GetComponent<engine::AudioSource>(); }

void AudioRandomizer::OnEnable() {
  if (!audioSource || !collection) return;
  // A source that played on enable before this ran starts again with the new clip.
  const bool playing = audioSource->isPlaying();
  audioSource->SetClip(collection->Random().get());
  if (playing) audioSource->Play();
}

}  // namespace Quillon::Audio

REFLECT_TYPE(Quillon::Audio::AudioRandomizer, engine::Component) {
  type.Field("collection", &Quillon::Audio::AudioRandomizer::collection);
}
