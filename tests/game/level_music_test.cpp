// The synced music of a shipped level's run, heard on the test audio device:
// two identical headless runs must hear the same thing, sample for sample.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_engine.h"
#include "engine/core/random_source.h"
#include "engine/testing/headless_world.h"
#include "framework/audio/synced_audio_source.h"
#include "framework/core/asset_manager.h"
#include "game/run/level_run.h"
#include "game/run/player_autoplay.h"
#include "game/run/scroll_theme.h"
#include "tests/engine/audio/audio_test_support.h"

namespace {

using Quillon::Audio::SyncedAudioSource;

// Every music event of one run with the frame it came in, the tracks that
// sound on each loop, and a digest of every rendered sample.
struct MusicTrace {
  std::vector<std::string> events;
  uint64_t digest = 1469598103934665603ull;  // FNV-1a of the rendered samples
  size_t frames = 0;
  AutoplayOutcome outcome;
};

struct DigestCapture final : engine::AudioCapture {
  MusicTrace* trace = nullptr;
  void Write(std::span<const float> interleaved) override {
    for (float sample : interleaved) {
      uint32_t bits = 0;
      std::memcpy(&bits, &sample, sizeof bits);
      trace->digest = (trace->digest ^ bits) * 1099511628211ull;
    }
    trace->frames += interleaved.size() / 2;
  }
};

std::string PlayingTracks() {
  std::string names;
  for (SyncedAudioSource* track : SyncedAudioSource::audios())
    if (track->State == SyncedAudioSource::PlayState::Playing) names += track->gameObject().GetName() + " ";
  return names;
}

// A fresh world, the shipped theme, `level` played by the automatic steering
// with `seed` for at most `maxFrames` frames.
MusicTrace PlayLevel(int32_t level, uint64_t seed, int maxFrames) {
  MusicTrace trace;
  engine::HeadlessWorld h;
  h->platform().dataPath = std::string(PROJECT_SOURCE_DIR) + "/content";
  Quillon::AssetManager::Initialize();
  std::string error;
  ScrollTheme* theme = LoadShippedTheme(error);
  EXPECT_NE(theme, nullptr) << error;
  if (!theme) return trace;
  DigestCapture capture;
  capture.trace = &trace;
  engine::AudioEngine& audio = h->Service<engine::AudioEngine>();
  audio.SetCapture(&capture);
  h->Service<engine::RandomService>().Seed(seed);
  int frame = 0;
  const auto loop = SyncedAudioSource::OnLoop().Subscribe(
      [&] { trace.events.push_back("loop " + std::to_string(frame) + ": " + PlayingTracks()); });
  const auto beat =
      SyncedAudioSource::OnBeat().Subscribe([&] { trace.events.push_back("beat " + std::to_string(frame)); });
  {
    AutoplayRun run(h.world(), *theme, {.level = level});
    run.Open();
    h.Step();
    run.Start();
    for (frame = 1; frame <= maxFrames; ++frame) {
      h.Step();
      if (run.AfterFrame()) break;
    }
    trace.outcome = run.Outcome();
  }
  SyncedAudioSource::OnLoop().Unsubscribe(loop);
  SyncedAudioSource::OnBeat().Unsubscribe(beat);
  audio.SetCapture(nullptr);
  return trace;
}

TEST(LevelMusic, TwoIdenticalHeadlessRunsHearTheSameMusic) {
  // The theme's four tracks, remixed one second after every loop.
  const MusicTrace first = PlayLevel(2, 5, 1500);
  const MusicTrace second = PlayLevel(2, 5, 1500);
  ASSERT_FALSE(first.events.empty());
  size_t loops = 0;
  for (const std::string& e : first.events) loops += e.rfind("loop", 0) == 0;
  EXPECT_GE(loops, 3u) << "the run lasts several loops of the music";
  ASSERT_EQ(first.events.size(), second.events.size());
  for (size_t i = 0; i < first.events.size(); ++i) ASSERT_EQ(first.events[i], second.events[i]) << i;
  EXPECT_EQ(first.frames, second.frames);
  EXPECT_EQ(first.digest, second.digest) << "the rendered sound differs";
  EXPECT_EQ(first.outcome.outcome, second.outcome.outcome);
  EXPECT_EQ(first.outcome.score, second.outcome.score);
  EXPECT_EQ(first.outcome.frames, second.outcome.frames);
}

}  // namespace
