#pragma once
// SyncedAudioSource: one track of the run's music, a looping clip on the
// audio source of its object. All tracks play in step with one master (the
// playing track of highest `masterPriority`): the master's position drives
// the music clock of the world: OnLoop at every chunk boundary, OnBeat at
// every beat, and an internal loop event at which waiting tracks start or
// stop (the internal event first, so they change before OnLoop runs).
// Followers are kept on the master's phase within a chunk every frame.
//
// Positions are read once per frame from the audio engine's status. A track
// that starts while a master plays starts on the master's phase (on the
// mixer's side, so nothing of it is heard off the beat), and every
// re-alignment is done there too, at the exact sample.
//
// The master, the enabled tracks and the three events belong to the current
// world; the static names below are facades over it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/callback_list.h"
#include "engine/scene/component.h"

namespace Quillon::Audio {

class SyncedAudioSource : public engine::ComponentOf<SyncedAudioSource> {
 public:
  enum class PlayState : int32_t { Stopped = 0, Playing = 1, WaitingToPlay = 2, WaitingToStop = 3 };
  enum class AudioPlayMode : int32_t { OnLoop = 0, OnBeat = 1 };

  static constexpr int32_t SECONDS_PER_MINUTE = 60;

  engine::CallbackList<PlayState> StateChanged;
  PlayState State = PlayState::Stopped;
  bool playOnEnable = false;
  bool loop = false;
  int32_t bpm = 80;
  int32_t chunks = 1;
  int32_t masterPriority = 0;
  int32_t trackValue = 1;
  AudioPlayMode playMode = AudioPlayMode::OnLoop;
  int32_t lastFrameTimeSample = 0;
  float playOffset = 0;
  int32_t lastBeat = 0;

  // --- The world's music clock ---------------------------------------------
  static engine::CallbackList<>& OnLoop();
  static engine::CallbackList<>& OnBeat();
  static engine::CallbackList<>& OnLoopInternal();
  static SyncedAudioSource* Master();
  static void SetMaster(SyncedAudioSource* track);
  // Enabled tracks, in registration order until a master search re-orders them.
  static const std::vector<SyncedAudioSource*>& audios();
  // Master clip length ÷ master chunks, in seconds (0 without a master).
  static float ChunkLength();
  // Clip seconds from the master's position to its next chunk boundary.
  static float TimeUntilLoop();
  // Enabled tracks that sound (Playing or WaitingToStop).
  static int32_t PlayingCount();
  // ChunkLength and TimeUntilLoop in double precision, for schedules on the
  // output clock.
  static double ChunkLengthExact();
  static double TimeUntilLoopExact();

  // --- This track ----------------------------------------------------------
  engine::AudioSource* Audio();
  int32_t TrackValue() const { return trackValue; }
  int32_t CurrentBeat();
  float NormalizedTime();
  bool PlayingOrWaiting() const { return State == PlayState::Playing || State == PlayState::WaitingToPlay; }
  bool StoppedOrWaiting() const { return State == PlayState::WaitingToStop || State == PlayState::Stopped; }
  std::string StateName();

  void PlayNow();
  void PlaySynced();
  void StopNow();
  void StopSynced();
  void StopAndDestroy();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  // The step that the internal loop event (or the beat event) runs.
  void Loop();
  void SearchMaster();
  void SetState(PlayState state);
  // Clip samples per chunk of this track's own clip (samples ÷ chunks).
  int64_t OwnChunkSamples();
  double Position();  // seconds in the clip, exactly
  // Puts this track on the master's position plus the whole number of
  // chunks nearest to where it is (sent only when it is not there already).
  void Realign(SyncedAudioSource& master);

  engine::Ref<engine::AudioSource> audioSource;
  engine::CallbackToken loopToken_ = 0;
  bool loopOnBeat_ = false;
};

}  // namespace Quillon::Audio
