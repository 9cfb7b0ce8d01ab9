/*
 * Picks a clip from the collection, by index or at random, and hands it with the collection's
 * setting source to the audio manager's pool. The play methods all go through one helper, so they
 * share its answer of null when no manager exists.
 */
#include "framework/audio/audio_collection.h"

#include "engine/reflect/type_builder.h"
#include "framework/audio/audio_manager.h"

namespace Quillon::Audio {
namespace {
// The manager is looked up on each call, so nothing here holds a pointer to one that has since
// gone.
engine::AudioSource* PlayAt(engine::AudioClip* clip, const engine::Vector3& position,
                            engine::AudioSource* setting) {
  AudioManager* manager = AudioManager::Instance();
  return manager ? manager->PlayWorldAudio(clip, position, setting) : nullptr;
}
}  // namespace

// With no placement given, the sound is put at the world origin.
engine::AudioSource* AudioCollection::PlayClip(int32_t index) const {
  return PlayAt(Get(index).get(), engine::Vector3(0), setting.get());
}

engine::AudioSource* AudioCollection::PlayRandomClip() const {
  return PlayAt(Random().get(), engine::Vector3(0), setting.get());
}

engine::AudioSource* AudioCollection::PlayRandomWorldClip(const engine::Transform& placement) const {
  return PlayAt(Random().get(), placement.position(), setting.get());
}

engine::AudioSource* AudioCollection::PlayRandomLocalClip(const engine::Transform& placement) const {
  return PlayAt(Random().get(), placement.position(), setting.get());
}

}  // namespace Quillon::Audio

REFLECT_TYPE(Quillon::Audio::AudioCollection, engine::Asset) {
  using Quillon::Audio::AudioCollection;
  type.Field("collection", &AudioCollection::collection);
  type.Field("setting", &AudioCollection::setting);
  type.Operation("PlayClip", [](const AudioCollection& c, int32_t index) { c.PlayClip(index); });
  type.Operation("PlayRandomClip", [](const AudioCollection& c) { c.PlayRandomClip(); });
  // The operation receives an object pointer that may be null, while the method needs a transform
  // reference; a null placement plays nothing.
  type.Operation("PlayRandomWorldClip", [](const AudioCollection& c, engine::SceneObject* placement) {
    if (placement) c.PlayRandomWorldClip(placement->transform());
  });
  type.Operation("PlayRandomLocalClip", [](const AudioCollection& c, engine::SceneObject* placement) {
    if (placement) c.PlayRandomLocalClip(placement->transform());
  });
}
