#pragma once
// Where the mixer's frames go. An output either mixes on its own thread
// (the sound card's callback) or is pumped by the main thread once per
// frame (the test clock, which mixes exactly the frames that the elapsed
// time covers).
#include <span>
#include <string>

namespace engine {

// Receives every frame an output mixes (interleaved stereo), on the thread
// that mixes it: a WAV file of a headless run, or a test's analysis.
class AudioCapture {
 public:
  virtual ~AudioCapture() = default;
  virtual void Write(std::span<const float> interleaved) = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // "test clock", "SDL pulseaudio", "SDL dummy", ...
  virtual const std::string& name() const = 0;
  // Seconds of sound in the output's buffer: how long a frame takes from the
  // mixer to the driver (the driver may add its own).
  virtual double latency() const = 0;
  // Main thread, once per frame, with the world's real time in seconds.
  virtual void Pump(double /*realSeconds*/) {}
};

}  // namespace engine
