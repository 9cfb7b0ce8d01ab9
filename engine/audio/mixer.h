#pragma once
// The real-time half of the audio engine: voices that play clip data at a
// pitch into mixer groups, a master gain and a limiter, rendered into
// interleaved stereo frames on whatever thread drives the output (the sound
// card's callback, or the main thread under the test clock).
//
// The main thread talks to it only through `commands()` (a batch queue that
// the mixer drains at the start of every Render) and reads it only through
// the status it publishes at the end of every Render (a triple buffer). So
// Render never allocates, never locks and never waits.
//
// Positions are kept as a whole frame count plus a 32-bit fraction, and a
// voice advances by its pitch in the same 32.32 fixed point every frame:
// voices that start on the same frame with the same pitch stay on the same
// frame for ever, and an aligned voice copies its reference's fraction.
#include <cstdint>
#include <vector>

#include "engine/audio/batch_queue.h"
#include "engine/audio/biquad.h"
#include "engine/audio/triple_buffer.h"

namespace engine {

inline constexpr int kAudioSampleRate = 48000;  // the mixing rate; clips are converted to it when loaded
inline constexpr int kAudioChannels = 2;        // the mixer's output is stereo
inline constexpr int kMaxVoices = 256;
inline constexpr int kMaxMixerGroups = 64;  // group 0 is the root that ungrouped voices play into
inline constexpr int kMixBlockFrames = 256;
inline constexpr uint64_t kUnitStep = 1ull << 32;  // pitch 1 in 32.32 fixed point

// Sample data of a clip at the mixing rate, one or two channels interleaved.
// Immutable once made; shared by the clip and every voice that plays it.
struct ClipData {
  std::vector<float> samples;
  int64_t frames = 0;
  int channels = 1;
};

struct VoiceParams {
  float gainLeft = 1;  // volume, mute, pan and distance together
  float gainRight = 1;
  uint64_t step = kUnitStep;  // clip frames per output frame (the pitch), 32.32 fixed point
  int16_t group = 0;
  bool loop = false;
  bool ignorePause = false;  // plays on while the listener is paused
  bool lowPass = false;
  bool highPass = false;
  BiquadCoefficients lowPassCoefficients;
  BiquadCoefficients highPassCoefficients;
};

enum class VoiceState : uint8_t { Stopped, Scheduled, Playing, Paused };

struct VoiceStatus {
  int64_t position = 0;
  uint32_t fraction = 0;
  VoiceState state = VoiceState::Stopped;
};

struct MixerStatus {
  uint64_t dspFrames = 0;  // output frames rendered so far: the output clock
  uint64_t batch = 0;      // the last command batch applied
  int voiceCount = 0;      // voices[0, voiceCount) are valid
  VoiceStatus voices[kMaxVoices];
};

enum class MixOp : uint8_t {
  Fence,         // ends batch `batch`
  SetClip,       // voice: clip (stops it)
  Play,          // voice: from position/fraction, at output frame `when` (-1: now)
  Stop,          // voice
  Pause,         // voice
  Resume,        // voice
  Seek,          // voice: position/fraction
  Align,         // voice: reference `other`'s position + `position` frames, same fraction
  SetParams,     // voice: params
  SetGroupGain,  // group `other`: linear gain `value`
  SetPaused,     // everything but voices that ignore the pause: `flag`
  SetMasterGain  // `value`
};

struct MixCommand {
  MixOp op = MixOp::Fence;
  bool flag = false;
  uint16_t voice = 0;
  uint16_t other = 0;
  uint32_t fraction = 0;
  int64_t position = 0;
  int64_t when = -1;
  float value = 0;
  uint64_t batch = 0;
  const ClipData* clip = nullptr;
  VoiceParams params;
};

class Mixer {
 public:
  static constexpr size_t kCommandCapacity = 4096;
  static constexpr float kLimiterCeiling = 0.891251f;  // -1 dBFS
  static constexpr float kLimiterReleaseSeconds = 0.08f;

  Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  BatchQueue<MixCommand>& commands() { return commands_; }

  // Output thread: applies the committed commands, then renders `frames`
  // interleaved stereo frames into `out` and publishes the status.
  void Render(float* out, int frames);

  // Main thread: takes the newest published status (false: none newer).
  bool AcquireStatus() { return status_.Acquire(); }
  const MixerStatus& status() const { return status_.ReadBuffer(); }

  // Frames the limiter has turned down since the mixer was made (written by
  // the output thread; for diagnostics).
  uint64_t limitedFrames() const { return limitedFrames_; }

 private:
  struct Voice {
    const ClipData* clip = nullptr;
    int64_t position = 0;
    uint32_t fraction = 0;
    VoiceState state = VoiceState::Stopped;
    int64_t when = -1;
    bool fresh = true;  // no gain ramp on its first block
    float currentLeft = 0, currentRight = 0;
    VoiceParams params;
    BiquadState lowPass[2], highPass[2];
  };

  void Apply(const MixCommand& command);
  void RenderBlock(float* out, int frames);
  // Whether the block's frames all stay within the limiter's ceiling at the
  // master gain (then the limiter leaves them as they are).
  bool PassesUnlimited(int frames);
  void RenderVoice(Voice& voice, int frames);
  // A position past the clip's end wraps (a loop) or stops the voice; false when it stopped.
  static bool PassClipEnd(Voice& v, bool loop);
  // Frames [from, to) of a voice whose interpolation taps all lie inside its
  // clip (no filters); answers `to`.
  template <int kChannels>
  int RenderInside(const ClipData& clip, Voice& v, uint64_t whole, uint64_t part, float stepLeft,
                   float stepRight, float& gl, float& gr, int from, int to);
  void PublishStatus();

  BatchQueue<MixCommand> commands_;
  TripleBuffer<MixerStatus> status_;
  std::vector<Voice> voices_;
  int voiceCount_ = 0;
  float groupGain_[kMaxMixerGroups];
  float masterTarget_ = 1, masterCurrent_ = 1;
  bool paused_ = false;
  uint64_t dsp_ = 0;
  uint64_t batch_ = 0;
  float limiterEnvelope_ = 0;
  float limiterRelease_ = 0;
  uint64_t limitedFrames_ = 0;
  float left_[kMixBlockFrames];
  float right_[kMixBlockFrames];
};

}  // namespace engine
