#include "framework/audio/state_audio.h"

#include "framework/audio/audio_collection.h"
#include "framework/audio/audio_manager.h"

namespace Quillon::Animations {

void StateAudio::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&) {
  Audio::AudioManager* manager = Audio::AudioManager::Instance();
  if (!manager) return;
  if (playFromCollection && collection) {
    manager->PlayAudio(collection->Random().get(), collection->setting.get());
  } else if (clip) {
    manager->PlayAudio(clip.get(), manager->defaultSetting.get());
  }
}

namespace {
const bool kRegistered = (engine::RegisterStateBehaviour<StateAudio>("StateAudio"), true);
}  // namespace

}  // namespace Quillon::Animations
