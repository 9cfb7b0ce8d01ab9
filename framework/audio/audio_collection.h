#pragma once
// AudioCollection: an authored list of clips with the audio source whose
// settings play them (usually the source of a template), played through the
// audio manager's pool.
//
//   { "kind": "asset", "type": "AudioCollection", "name": "Hits",
//     "fields": { "collection": [ { "asset": "Hit1" }, { "asset": "Hit2" } ],
//                 "setting": { "template": "EffectSetting", "component": "AudioSource" } } }
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "framework/core/collection.h"

namespace Quillon::Audio {

class AudioCollection
    : public engine::AssetOf<AudioCollection, Collections::Collection<engine::Ref<engine::AudioClip>>> {
 public:
  engine::Ref<engine::AudioSource> setting;

  engine::AudioSource* Setting() const { return setting.get(); }
  // Each answers the pooled source that plays, or none (the pool is busy).
  engine::AudioSource* PlayClip(int32_t index) const;
  engine::AudioSource* PlayRandomClip() const;
  // At the placement's position.
  engine::AudioSource* PlayRandomWorldClip(const engine::Transform& placement) const;
  engine::AudioSource* PlayRandomLocalClip(const engine::Transform& placement) const;
};

}  // namespace Quillon::Audio
