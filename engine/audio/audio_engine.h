#pragma once
// The audio engine of one world (a world service): the mixer, the output it
// plays through, the voices that audio sources play on, the run-time state
// of the mixers' groups and snapshots, and the listener's pause and volume.
//
// Until a device is opened the output is the test clock: at the start of
// every frame it mixes exactly the frames that the world's real time has
// covered since the last, on the main thread, so a test world (and a
// headless run) hears the same thing on every run. OpenDevice plays through
// the sound card instead (SDL2; SDL's dummy driver where there is none).
//
// Once per frame, at its start, the engine sends the mixer the commands of
// the previous frame as one batch and takes the mixer's newest status: all
// positions read during a frame come from that one status, and changes
// made together in a frame are applied on the same sample. Changes of
// settings (volume, pitch, ...) are gathered per source and sent once, at
// the end of the frame (after LateUpdate) and before any start or seek of
// that source.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/mixer.h"
#include "engine/audio/sound_file.h"
#include "engine/core/callback_list.h"
#include "engine/core/types.h"

namespace engine {

class World;
class AudioSource;
class AudioListener;
class AudioMixer;
class AudioMixerGroup;
class AudioMixerSnapshot;

class AudioEngine {
 public:
  explicit AudioEngine(World& world);
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // --- Output ----------------------------------------------------------------
  // Plays through the sound card, or SDL's dummy driver when there is none.
  // Answers false (and logs why) when neither opens: the test clock stays.
  bool OpenDevice(int bufferFrames = 512);
  // Back to the test clock (its clock starts again from the current time).
  void CloseDevice();
  const std::string& outputName() const;
  double outputLatency() const;
  bool usingDevice() const { return device_ != nullptr; }

  // With the test clock, every mixed frame also goes to `capture` (null:
  // none). The capture must outlive its use.
  void SetCapture(AudioCapture* capture) { capture_ = capture; }
  // Writes every mixed frame to a 16-bit WAV file until StopWavCapture (or
  // the engine goes). Test clock only.
  bool StartWavCapture(const std::filesystem::path& path, std::string& error);
  void StopWavCapture();
  int64_t capturedFrames() const { return wav_.framesWritten(); }

  // --- Output clock ----------------------------------------------------------
  // Frames the mixer had rendered when this frame's status was taken, and the
  // same in seconds (the clock that scheduled starts are given in).
  uint64_t dspFrames() const { return mixer_.status().dspFrames; }
  double dspTime() const { return static_cast<double>(dspFrames()) / kAudioSampleRate; }

  // --- Listener --------------------------------------------------------------
  // While paused, every source but those that ignore the pause is silent and
  // holds its position.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  void SetVolume(float volume);
  float volume() const { return volume_; }
  void AddListener(AudioListener& listener);
  void RemoveListener(AudioListener& listener);
  // The most recently enabled listener's position (the origin without one).
  Vector3 listenerPosition() const;
  Vector3 listenerRight() const;

  // --- Mixer groups and snapshots ---------------------------------------------
  // The mixer's index of a group (0, the root, for none); the group and its
  // parents are set up on first use.
  int GroupIndex(const AudioMixerGroup* group);
  bool SetFloat(const AudioMixer& mixer, std::string_view name, float decibels);
  bool GetFloat(const AudioMixer& mixer, std::string_view name, float& decibels);
  bool ClearFloat(const AudioMixer& mixer, std::string_view name);
  // Moves every group of the snapshot's mixer to the snapshot's levels over
  // `seconds` of real time (linearly in decibels).
  void TransitionTo(const AudioMixerSnapshot& snapshot, float seconds);
  const AudioMixerSnapshot* currentSnapshot(const AudioMixer& mixer) const;

  // --- Per frame (hooked on the world) ----------------------------------------
  void BeginFrame();
  void EndFrame();

  // --- For audio sources -------------------------------------------------------
  // A voice for `owner`; -1 (logged once) when all kMaxVoices are taken.
  int AcquireVoice(AudioSource& owner);
  void ReleaseVoice(int voice);
  // Queues a command into the frame's batch.
  void Send(const MixCommand& command);
  // The voice's settings are sent at the end of the frame.
  void MarkDirty(int voice);
  // Sends the voice's settings now, if they changed.
  void FlushVoice(int voice);
  const VoiceStatus& Status(int voice) const;
  // The batch that commands sent now belong to, and whether a batch has not
  // reached the mixer yet (as of this frame's status).
  uint64_t openBatch() const { return openBatch_; }
  bool Pending(uint64_t batch) const { return batch > mixer_.status().batch; }
  // Keeps clip data alive until the mixer has applied the open batch (so
  // the output thread never reads freed samples).
  void Retire(std::shared_ptr<const ClipData> data);

  Mixer& mixer() { return mixer_; }
  World& world() { return world_; }

 private:
  struct GroupState {
    const AudioMixerGroup* group = nullptr;
    int parent = 0;
    float levelDb = 0;  // as the snapshots set it
    float fromDb = 0, toDb = 0;
    bool overridden = false;  // an exposed parameter set by SetFloat wins over snapshots
    float overrideDb = 0;
    float sentGain = -1;
  };
  struct MixerState {
    const AudioMixer* mixer = nullptr;
    const AudioMixerSnapshot* snapshot = nullptr;
    double start = 0, length = 0;
    bool moving = false;
  };
  struct Retired {
    uint64_t batch;
    std::shared_ptr<const ClipData> data;
  };

  void Commit();
  void StartTestClock();
  void UpdateGroups();
  MixerState& StateOf(const AudioMixer& mixer);
  GroupState* FindExposed(const AudioMixer& mixer, std::string_view name);

  World& world_;
  Mixer mixer_;
  std::unique_ptr<AudioOutput> device_;
  std::unique_ptr<AudioOutput> testClock_;
  AudioCapture* capture_ = nullptr;
  WavStreamWriter wav_;
  std::unique_ptr<AudioCapture> wavCapture_;
  uint64_t openBatch_ = 1;

  AudioSource* owners_[kMaxVoices] = {};
  bool dirty_[kMaxVoices] = {};
  std::vector<int> dirtyList_;
  std::vector<Retired> retired_;
  bool warnedVoices_ = false;
  bool warnedQueue_ = false;

  bool paused_ = false;
  float volume_ = 1;
  std::vector<AudioListener*> listeners_;

  GroupState groups_[kMaxMixerGroups];
  int groupCount_ = 1;  // index 0 is the root
  bool groupsDirty_ = false;
  bool warnedGroups_ = false;
  std::vector<MixerState> mixers_;

  CallbackToken frameStart_ = 0;
  CallbackToken frameEnd_ = 0;
};

// The output clock of the current world's audio engine.
namespace AudioSettings {
double dspTime();
int outputSampleRate();
}  // namespace AudioSettings

}  // namespace engine
