#pragma once
// SyncedAudioMixer: decides after each loop of the music how many of its
// tracks should sound (the sum of their track values) and queues tracks to
// start or stop at the next boundary to reach it. With autoMix, one second
// of game time after every loop a new target is drawn: from the mix curve at
// the loop count, or uniformly from minTracks to maxTracks.
//
// Tracks are picked from a shuffled order: to add, a stopped track whose
// value fits the gap exactly (the last such one), else the first stopped
// one; to remove, the playing tracks walked from a random start, preferring
// an exact fit.
#include <cstdint>
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/scene/component.h"
#include "framework/audio/synced_audio_source.h"

namespace Quillon::Audio {

class SyncedAudioMixer : public engine::ComponentOf<SyncedAudioMixer> {
 public:
  static constexpr float MIX_LOOP_DELAY = 1.0f;  // seconds of game time from a loop to the remix
  static constexpr int32_t kMaxTracksLimit = 20;

  int32_t Direction = 0;
  int32_t MixDelay() const { return mixDelay; }
  void SetMixDelay(int32_t delay) { mixDelay = std::max<int32_t>(1, delay); }

  bool autoMix = true;
  bool useMixCurve = false;
  int32_t mixDelay = 1;
  engine::AnimationCurve mixCurve;
  int32_t minTracks = 1;
  int32_t maxTracks = 3;
  std::vector<engine::Ref<SyncedAudioSource>> audios;
  int32_t sum = 0;
  int32_t loopCounter = 0;

  bool AutoMix() const { return autoMix; }
  void SetAutoMix(bool on);

  // Starts or stops tracks until the playing (or waiting) values sum to
  // `count`; -1 draws the count with GetMixAmount.
  void Mix(int32_t count);
  void PlayAll();
  // PlaySynced with autoMix, else PlayNow; false for a missing track.
  bool Play(SyncedAudioSource* audio);
  void PlayOnly(SyncedAudioSource* audio);
  // StopSynced; false for a missing track.
  bool Stop(SyncedAudioSource* audio);
  void StopAll();
  void StopAllNow();
  int32_t GetMixAmount();

  // The picks of Mix, over the current order of `audios`.
  SyncedAudioSource* GetBestPlay(int32_t sum, int32_t desired);
  SyncedAudioSource* GetBestStop(int32_t sum, int32_t desired);

  void OnEnable() override;
  void OnDisable() override;
  bool OnFieldsWritten(std::string& field, std::string& message) override;

 private:
  void LoopStep();
  void InvokeMix() { Mix(-1); }
  void CancelRemix();
  int32_t PlayingSum() const;

  std::vector<SyncedAudioSource*> playing_;  // GetBestStop's list of playing tracks
  engine::CallbackToken loopToken_ = 0;
  uint64_t remix_ = 0;
};

}  // namespace Quillon::Audio
