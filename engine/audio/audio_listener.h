#pragma once
// The listening position: spatial sounds are heard from the most recently
// enabled listener. Its static pause and volume act on the current world's
// audio engine: while paused, every source except those that ignore the
// pause is silent and holds its place.
#include "engine/scene/component.h"

namespace engine {

class AudioListener : public ComponentOf<AudioListener> {
 public:
  static bool pause();
  static void SetPause(bool paused);
  static float volume();
  static void SetVolume(float volume);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
