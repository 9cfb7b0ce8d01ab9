#pragma once
// A world for tests of the synced music: tracks made in code on a test-clock
// world whose rendered output is captured, and measurements on that output.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random_source.h"
#include "engine/testing/headless_world.h"
#include "framework/audio/synced_audio_source.h"
#include "tests/engine/audio/audio_test_support.h"

namespace Quillon::Audio::synced_test {

using engine::audio_test::Capture;
using engine::audio_test::kFrame;
using engine::audio_test::kFrameSamples;
constexpr int kRate = engine::kAudioSampleRate;

// Noise that repeats every `period` samples: two sources playing it are
// aligned exactly when their rendered outputs correlate best at lag 0.
inline std::vector<float> PeriodicNoise(int frames, int period, uint64_t seed = 7, float amplitude = 0.3f) {
  engine::SeededRandom random(seed);
  std::vector<float> one(static_cast<size_t>(period));
  for (float& s : one) s = amplitude * (2 * random.Value() - 1);
  std::vector<float> out(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) out[static_cast<size_t>(i)] = one[static_cast<size_t>(i % period)];
  return out;
}

// The lag (in samples, -maxLag … maxLag) at which `b` best matches `a`:
// b[i + lag] ≈ a[i].
inline int BestLag(const std::vector<float>& a, const std::vector<float>& b, int maxLag) {
  int best = 0;
  double bestScore = -1e300;
  const int n = static_cast<int>(std::min(a.size(), b.size()));
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double score = 0;
    for (int i = maxLag; i < n - maxLag; ++i) score += static_cast<double>(a[i]) * b[i + lag];
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  return best;
}

class SyncedWorld : public ::testing::Test {
 protected:
  engine::HeadlessWorld world{kFrame};
  engine::AudioEngine& audio = world->Service<engine::AudioEngine>();
  Capture capture;
  std::vector<std::unique_ptr<engine::AudioClip>> clips;

  SyncedWorld() {
    audio.SetCapture(&capture);
    world->Service<engine::RandomService>().Seed(3);
  }
  ~SyncedWorld() override { audio.SetCapture(nullptr); }

  engine::AudioClip* Clip(std::vector<float> mono) {
    clips.push_back(engine::AudioClip::Create("clip", 1, kRate, mono));
    return clips.back().get();
  }
  engine::AudioClip* Silence(int frames) {
    return Clip(std::vector<float>(static_cast<size_t>(frames), 0.0f));
  }

  // A track of `clip` (looping unless told) on an object of its own; the
  // source plays only when the track says so.
  SyncedAudioSource& Track(engine::AudioClip* clip, int chunks = 4, int bpm = 120, int priority = 0,
                           bool loop = true, float pan = 0) {
    engine::SceneObject& object = world.CreateObject("Track");
    object.SetActive(false);
    auto& source = object.AddComponent<engine::AudioSource>();
    source.SetPlayOnAwake(false);
    source.SetClip(clip);
    source.SetLoop(loop);
    source.SetPanStereo(pan);
    auto& track = object.AddComponent<SyncedAudioSource>();
    track.chunks = chunks;
    track.bpm = bpm;
    track.masterPriority = priority;
    object.SetActive(true);
    return track;
  }

  std::vector<float> Channel(int channel, size_t first, size_t count) const {
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i)
      out[i] = capture.samples[2 * (first + i) + static_cast<size_t>(channel)];
    return out;
  }
};

}  // namespace Quillon::Audio::synced_test
