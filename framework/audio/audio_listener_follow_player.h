#pragma once
// AudioListenerFollowPlayer: keeps its object (the listening position) on
// the player, after the frame's updates: the `player` object, else the one
// tagged "Player"; without a player, on the main camera (with
// defaultToCamera) or at the world origin.
#include "engine/scene/component.h"

namespace Quillon::Audio {

class AudioListenerFollowPlayer : public engine::ComponentOf<AudioListenerFollowPlayer> {
 public:
  bool defaultToCamera = false;
  engine::Ref<engine::SceneObject> player;

  void LateUpdate() override;
};

}  // namespace Quillon::Audio
