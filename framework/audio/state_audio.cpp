/*
 * On entering the state, picks one clip and its setting and hands both to the audio manager;
 * without a manager it does nothing.
 */
#include "framework/audio/state_audio.h"

#include "engine/reflect/type_builder.h"
#include "framework/audio/audio_collection.h"
#include "framework/audio/audio_manager.h"

namespace Quillon::Animations {

void StateAudio::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&) {
  Audio::AudioManager* manager = Audio::AudioManager::Instance();
  if (!manager) return;
  // The flag alone is not enough: with no collection assigned, the `clip` branch is tried.
  if (playFromCollection && collection) {
    manager->PlayAudio(collection->Random().get(), collection->setting.get());
  } else if (clip) {
    manager->PlayAudio(clip.get(), manager->defaultSetting.get());
  }
}

}  // namespace Quillon::Animations

REFLECT_TYPE(Quillon::Animations::StateAudio, engine::StateBehaviour) {
  using Quillon::Animations::StateAudio;
  type.Field("playFromCollection", &StateAudio::playFromCollection);
  type.Field("clip", &StateAudio::clip);
  type.Field("collection", &StateAudio::collection);
}
