#pragma once
// SyncedAudioEffect: a one-shot sound on the audio source of its object,
// scheduled on the audio output clock so that it starts (or, with
// syncWithLoopEnd, ends) exactly on the music's next chunk boundary, plus
// `offset` clip seconds. Clip seconds become real seconds through the
// master's pitch. `onPlay` runs after the same delay in game time.
#include <cstdint>

#include "engine/audio/audio_source.h"
#include "engine/reflect/reaction_list.h"
#include "engine/scene/component.h"
#include "framework/audio/audio_collection.h"

namespace Quillon::Audio {

class SyncedAudioEffect : public engine::ComponentOf<SyncedAudioEffect> {
 public:
  engine::Ref<engine::AudioSource> Audio;
  double ScheduledPlayTime = 0;
  bool syncWithLoopEnd = true;
  float offset = 0;
  bool useAudioCollection = false;
  engine::Ref<AudioCollection> collection;
  bool invokeEvent = false;
  engine::ReactionList onPlay;

  void Schedule();
  // Starts now at `sampleOffset` (clamped into the clip).
  void Play(int32_t sampleOffset);
  // Stops the sound (a scheduled start too) and the pending onPlay.
  void StopScheduled();

  void Awake() override;

 private:
  void PickClip();
  uint64_t pendingPlay_ = 0;
};

}  // namespace Quillon::Audio
