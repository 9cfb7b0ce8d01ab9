#pragma once
// AudioPause: all sound of the world is paused while any AudioPause is
// enabled (a counter of the enabled ones; the last one disabled resumes).
#include <cstdint>

#include "engine/scene/component.h"

namespace Quillon {

class AudioPause : public engine::ComponentOf<AudioPause> {
 public:
  // The world's count of enabled AudioPause components.
  static int32_t pauseCount();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Quillon
