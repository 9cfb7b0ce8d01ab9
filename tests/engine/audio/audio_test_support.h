#pragma once
// Helpers for audio tests: clips made in code, a capture that keeps what the
// mixer rendered, and measurements of rendered sound.
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/mixer.h"

namespace engine::audio_test {

// Exact in binary: a frame of 1/64 s is 750 output samples.
inline constexpr float kFrame = 1.0f / 64.0f;
inline constexpr int kFrameSamples = 750;

inline std::unique_ptr<AudioClip> MakeClip(std::vector<float> mono, const char* name = "clip") {
  return AudioClip::Create(name, 1, kAudioSampleRate, mono);
}
inline std::vector<float> Sine(double hz, int frames, float amplitude = 0.5f) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    s[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * i / kAudioSampleRate));
  return s;
}
inline std::vector<float> Constant(float value, int frames) {
  return std::vector<float>(static_cast<size_t>(frames), value);
}
// Every sample is its own index ÷ frames: the rendered value tells where in
// the clip the mixer was.
inline std::vector<float> Ramp(int frames) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[i] = static_cast<float>(i) / frames;
  return s;
}

struct Capture final : AudioCapture {
  std::vector<float> samples;  // interleaved stereo
  void Write(std::span<const float> interleaved) override {
    samples.insert(samples.end(), interleaved.begin(), interleaved.end());
  }
  size_t frames() const { return samples.size() / 2; }
  float left(size_t frame) const { return samples[2 * frame]; }
  float right(size_t frame) const { return samples[2 * frame + 1]; }
  // The first frame whose left sample is not silent, or -1.
  long FirstSound(float threshold = 1e-6f) const {
    for (size_t i = 0; i < frames(); ++i)
      if (std::fabs(left(i)) > threshold) return static_cast<long>(i);
    return -1;
  }
};

inline float Rms(std::span<const float> interleaved, size_t firstFrame = 0) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = firstFrame * 2; i < interleaved.size(); i += 2, ++n) sum += interleaved[i] * interleaved[i];
  return n ? static_cast<float>(std::sqrt(sum / n)) : 0;
}

inline float Peak(std::span<const float> interleaved) {
  float peak = 0;
  for (float s : interleaved) peak = std::max(peak, std::fabs(s));
  return peak;
}

}  // namespace engine::audio_test
