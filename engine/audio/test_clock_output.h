#pragma once
// The output that tests and headless runs use: pumped by the main thread
// once per frame, it mixes exactly the frames that the real time elapsed
// since it started covers (rounded to the nearest frame, counted from the
// start, so rounding never accumulates), and hands them to a capture if
// there is one. Nothing is played.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"

namespace engine {

class Mixer;

class TestClockOutput final : public AudioOutput {
 public:
  // `startSeconds`: the real time at which its clock reads zero.
  TestClockOutput(Mixer& mixer, double startSeconds, AudioCapture** capture);

  const std::string& name() const override { return name_; }
  double latency() const override { return 0; }
  void Pump(double realSeconds) override;

  int64_t framesMixed() const { return mixed_; }

 private:
  Mixer& mixer_;
  double start_;
  AudioCapture** capture_;
  int64_t mixed_ = 0;
  std::vector<float> buffer_;
  std::string name_ = "test clock";
};

}  // namespace engine
