#pragma once
// MixerSnapshotControl: while enabled, its snapshot is requested; the most
// recently enabled control of the world wins. When one is disabled, the
// mixer moves to the snapshot of the last control still enabled (over the
// disabled control's transition time).
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/scene/component.h"

namespace Quillon::Audio {

class MixerSnapshotControl : public engine::ComponentOf<MixerSnapshotControl> {
 public:
  engine::Ref<engine::AudioMixerSnapshot> snapshot;
  float transitionTime = 0.5f;

  // The world's enabled controls, in enabling order.
  static const std::vector<engine::Ref<MixerSnapshotControl>>& controls();

  void EnableSnapshot();
  void DisableSnapshot();

  void OnEnable() override { EnableSnapshot(); }
  void OnDisable() override { DisableSnapshot(); }
};

}  // namespace Quillon::Audio
