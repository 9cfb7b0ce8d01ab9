#pragma once
// StateAudio: a state behaviour (a registered type, "StateAudio", with its fields) that plays a
// sound through the audio manager when its animation state is entered: a
// random clip of `collection` with the collection's setting when
// `playFromCollection`, else `clip` with the manager's default setting.
#include "engine/animation/state_behaviour.h"
#include "engine/audio/audio_clip.h"

namespace Quillon::Audio {
class AudioCollection;
}

namespace Quillon::Animations {

class StateAudio : public engine::StateBehaviourOf<StateAudio> {
 public:
  bool playFromCollection = false;
  engine::Ref<engine::AudioClip> clip;
  engine::Ref<Audio::AudioCollection> collection;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

}  // namespace Quillon::Animations
