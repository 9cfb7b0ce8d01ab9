/*
 * Turns elapsed real time into mixed frames: each Pump renders the gap between the frames due by
 * now and those already mixed.
 */
#include "engine/audio/test_clock_output.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer.h"

namespace engine {
namespace {
constexpr int kChunkFrames = 4096;
}

TestClockOutput::TestClockOutput(Mixer& mixer, double startSeconds, AudioCapture** capture)
    : mixer_(mixer), start_(startSeconds), capture_(capture), buffer_(kChunkFrames * kAudioChannels) {}

void TestClockOutput::Pump(double realSeconds) {
  // A time before the start clamps to a target of zero frames.
  const int64_t target = std::llround(std::max(0.0, realSeconds - start_) * kAudioSampleRate);
  if (target <= mixed_) {
    // No time has passed: the commands still reach the mixer.
    mixer_.Render(buffer_.data(), 0);
    return;
  }
  while (mixed_ < target) {
    // A gap of 10000 frames is mixed as 4096, 4096 and 1808.
    const int n = static_cast<int>(std::min<int64_t>(target - mixed_, kChunkFrames));
    mixer_.Render(buffer_.data(), n);
    if (*capture_) (*capture_)->Write(std::span<const float>(buffer_.data(), static_cast<size_t>(n) * 2));
    mixed_ += n;
  }
}

}  // namespace engine
