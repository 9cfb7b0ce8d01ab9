#pragma once
// AudioRandomizer: every time it is enabled, the audio source on its object
// gets a random clip of `collection` (pooled effects sound different each
// time they are spawned).
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"

namespace Quillon::Audio {

class AudioCollection;

class AudioRandomizer : public engine::ComponentOf<AudioRandomizer> {
 public:
  engine::Ref<AudioCollection> collection;
  engine::Ref<engine::AudioSource> audioSource;

  bool Initialized() const { return false; }

  void Awake() override;
  void OnEnable() override;
};

}  // namespace Quillon::Audio
