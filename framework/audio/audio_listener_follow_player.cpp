/*
 * Each LateUpdate copies one position onto this object; rotation is left alone.
 */
#include "framework/audio/audio_listener_follow_player.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/world/world.h"

namespace Quillon::Audio {

void AudioListenerFollowPlayer::LateUpdate() {
  // The tag search runs only while `player` is empty. Its result is kept in the field, so an
  // object tagged later does not replace a player already found.
  if (!player) player = engine::World::Current().objects().FindWithTag("Player");
  if (engine::SceneObject* target = player.get()) {
    transform().SetPosition(target->transform().position());
  } else if (engine::Camera* camera = defaultToCamera ? engine::Camera::main() : nullptr) {
    transform().SetPosition(camera->transform().position());
  } else {
    transform().SetPosition(engine::Vector3(0));
  }
}

}  // namespace Quillon::Audio

REFLECT_TYPE(Quillon::Audio::AudioListenerFollowPlayer, engine::Component) {
  using Quillon::Audio::AudioListenerFollowPlayer;
  type.Field("defaultToCamera", &AudioListenerFollowPlayer::defaultToCamera);
  type.Field("player", &AudioListenerFollowPlayer::player);
}
