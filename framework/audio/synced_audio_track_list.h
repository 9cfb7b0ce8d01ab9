#pragma once
// SyncedAudioTrackList: swaps the clip of the track on its object for the
// next clip of a list, every playCount-th time: when the track stops (the
// next start plays the new clip), or with changeOnLoop at every loop of the
// music, continuing at the same sample position so the beat never breaks.
#include <cstdint>

#include "engine/core/callback_list.h"
#include "engine/scene/component.h"
#include "framework/audio/audio_collection.h"
#include "framework/audio/synced_audio_source.h"

namespace Quillon::Audio {

class SyncedAudioTrackList : public engine::ComponentOf<SyncedAudioTrackList> {
 public:
  bool orderedTrackList = true;
  bool changeOnLoop = false;
  int32_t playCount = 1;
  engine::Ref<AudioCollection> tracklist;
  engine::Ref<SyncedAudioSource> syncedAudioSource;
  int32_t stopCount = 0;

  // Back to the first clip of the list (the count goes on).
  void ResetTrack();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool OnFieldsWritten(std::string& field, std::string& message) override;

 private:
  void NextTrack(bool keepPlaying);

  engine::CallbackToken stateToken_ = 0;
  engine::CallbackToken loopToken_ = 0;
};

}  // namespace Quillon::Audio
