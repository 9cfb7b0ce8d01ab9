#pragma once
// The sound card through SDL2's audio device: 48 kHz float stereo with a
// small buffer, mixed in SDL's callback thread. Where no sound card can be
// opened, SDL's "dummy" driver is used instead: it calls the mixer at the
// same pace and discards the sound, so the game's clock keeps running.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_output.h"

namespace engine {

class Mixer;

class SdlAudioOutput final : public AudioOutput {
 public:
  // Answers null with `error` when neither the sound card nor the dummy
  // driver opens. `bufferFrames` is the callback's period in frames.
  static std::unique_ptr<SdlAudioOutput> Open(Mixer& mixer, int bufferFrames, std::string& error);
  ~SdlAudioOutput() override;  // closes the device; a running callback finishes first

  const std::string& name() const override { return name_; }
  double latency() const override { return latency_; }
  int bufferFrames() const { return bufferFrames_; }
  bool dummy() const { return dummy_; }

 private:
  explicit SdlAudioOutput(Mixer& mixer) : mixer_(mixer) {}
  bool OpenDevice(int bufferFrames, std::string& error);
  static void Callback(void* user, uint8_t* stream, int bytes);

  Mixer& mixer_;
  uint32_t device_ = 0;
  bool subsystem_ = false;
  bool dummy_ = false;
  int bufferFrames_ = 0;
  double latency_ = 0;
  std::string name_;
};

}  // namespace engine
