// Cost of the audio mixer's callback: 8 music tracks looping at pitch 1.1
// (the run at a raised speed; one of them through a low-pass filter) and 10
// one-shot sounds, rendered in the sound card's period of 512 frames at
// 48 kHz. `callback_share` is the time one callback takes as a share of the
// period it fills (goal: at most 0.02); `allocs_per_callback` counts heap
// allocations inside the callback (must be 0). A second case measures the
// main thread's audio work per frame with the same sources (`allocs_per_frame`).
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/counting_allocator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_filters.h"
#include "engine/audio/audio_source.h"
#include "engine/testing/headless_world.h"

namespace {
using namespace engine;

constexpr int kPeriod = 512;
constexpr double kPeriodSeconds = static_cast<double>(kPeriod) / kAudioSampleRate;

std::unique_ptr<AudioClip> Tone(double hz, double seconds, int channels) {
  const int frames = static_cast<int>(seconds * kAudioSampleRate);
  std::vector<float> samples(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples[i * channels + c] =
          0.05f * static_cast<float>(std::sin(2 * M_PI * hz * (i + c * 7) / kAudioSampleRate));
  return AudioClip::Create("tone", channels, kAudioSampleRate, samples);
}

struct Scene {
  HeadlessWorld world{1.0f / 64};
  std::vector<std::unique_ptr<AudioClip>> clips;
  std::vector<AudioSource*> sources;

  Scene() {
    for (int t = 0; t < 8; ++t) {
      clips.push_back(Tone(110.0 * (t + 1), 8.0, 2));
      AudioSource& s = world.CreateObject("Track").AddComponent<AudioSource>();
      s.SetClip(clips.back().get());
      s.SetLoop(true);
      s.SetPitch(1.1f);
      if (t == 0) s.gameObject().AddComponent<AudioLowPassFilter>().SetCutoffFrequency(1200);
      sources.push_back(&s);
    }
    for (int e = 0; e < 10; ++e) {
      clips.push_back(Tone(300.0 + 40 * e, 120.0, 1));  // long enough to sound all through the run
      AudioSource& s = world.CreateObject("Effect").AddComponent<AudioSource>();
      s.SetClip(clips.back().get());
      s.SetPanStereo(e % 2 ? 0.4f : -0.4f);
      sources.push_back(&s);
    }
    world.Step();
    for (AudioSource* s : sources) s->Play();
    world.Step();
  }
  AudioEngine& engine() { return world->Service<AudioEngine>(); }
};

void BM_MixerCallback(benchmark::State& state) {
  Scene scene;
  Mixer& mixer = scene.engine().mixer();
  std::vector<float> out(kPeriod * kAudioChannels);
  mixer.Render(out.data(), kPeriod);
  uint64_t allocations = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const uint64_t before = bench::AllocationCount();
    mixer.Render(out.data(), kPeriod);
    allocations += bench::AllocationCount() - before;
    benchmark::DoNotOptimize(out.data());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto n = static_cast<double>(state.iterations());
  state.counters["callback_share"] = seconds / n / kPeriodSeconds;
  state.counters["allocs_per_callback"] = static_cast<double>(allocations) / n;
  state.counters["voices"] = static_cast<double>(scene.sources.size());
}
BENCHMARK(BM_MixerCallback);

// The main thread's side, one frame at a time: settings sent (every track's
// pitch changes each frame, as the run's speed does), the batch committed,
// the test clock mixing the frame, the status taken.
void BM_AudioFrame(benchmark::State& state) {
  Scene scene;
  float pitch = 1.1f;
  const uint64_t allocationsBefore = bench::AllocationCount();
  for (auto _ : state) {
    pitch = pitch > 1.2f ? 1.1f : pitch + 0.001f;
    for (int t = 0; t < 8; ++t) scene.sources[t]->SetPitch(pitch);
    scene.world.Step();
    benchmark::DoNotOptimize(scene.sources[0]->timeSamples());
  }
  state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - allocationsBefore) /
                                       static_cast<double>(state.iterations());
}
BENCHMARK(BM_AudioFrame);

}  // namespace

BENCHMARK_MAIN();
