#pragma once
// SyncedAudioEffectPlayer: plays the effect on its object every
// loopPlayFrequency-th loop of the music, when the number of its tracks
// that play (or wait to) compares with matchCount as comparisonMode says;
// a failed comparison is tried again at every following loop.
#include <cstdint>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/scene/component.h"
#include "framework/audio/synced_audio_effect.h"
#include "framework/audio/synced_audio_source.h"
#include "framework/core/dynamic_value.h"

namespace Quillon::Audio {

class SyncedAudioEffectPlayer : public engine::ComponentOf<SyncedAudioEffectPlayer> {
 public:
  bool schedulePlay = true;
  int32_t loopPlayFrequency = 1;
  int32_t matchCount = 1;
  ComparisonMode comparisonMode = ComparisonMode::GreaterThan;
  std::vector<engine::Ref<SyncedAudioSource>> forAudios;
  engine::Ref<SyncedAudioEffect> effect;
  int32_t loopCounter = 0;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnLoop();
  engine::CallbackToken loopToken_ = 0;
};

}  // namespace Quillon::Audio
