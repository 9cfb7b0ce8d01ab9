// Two tracks started on different boundaries stay on the same sample for
// ten minutes of clip time, at pitch 1 and at pitch 1.25: measured on the
// rendered output (left: the master, right: the follower) by
// cross-correlation and sample by sample.
#include <gtest/gtest.h>

#include "tests/framework/audio/synced_audio_support.h"

namespace Quillon::Audio {
namespace {

using namespace synced_test;

// Keeps only the frames from `first` on, counted from when it is attached
// (ten minutes would not fit).
struct WindowCapture final : engine::AudioCapture {
  int64_t first = 0;
  int64_t seen = 0;
  std::vector<float> left, right;
  void Write(std::span<const float> interleaved) override {
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2, ++seen)
      if (seen >= first) {
        left.push_back(interleaved[i]);
        right.push_back(interleaved[i + 1]);
      }
  }
};

class SyncedAudioDriftTest : public SyncedWorld, public ::testing::WithParamInterface<float> {};

TEST_P(SyncedAudioDriftTest, TwoTracksStartedOnDifferentBoundariesAreSampleAlignedAfterTenMinutes) {
  const float pitch = GetParam();
  const int chunk = 2 * kRate;
  engine::AudioClip* clip = Clip(PeriodicNoise(4 * chunk, chunk, 11));
  SyncedAudioSource& master = Track(clip, 4, 120, 1, true, -1);
  SyncedAudioSource& follower = Track(clip, 4, 120, 0, true, 1);
  master.Audio()->SetPitch(pitch);
  follower.Audio()->SetPitch(pitch);
  master.PlaySynced();
  world.StepSeconds(3.3 / pitch);  // into the second chunk
  follower.PlaySynced();           // starts at the boundary at 4 s of clip time

  // Ten minutes of clip time, then a window of 0.5 s.
  const double seconds = 600.0 / pitch;
  WindowCapture window;
  window.first = static_cast<int64_t>((seconds - 3.3 / pitch) * kRate);  // counted from now
  audio.SetCapture(&window);
  world.SetFrameDelta(0.25f);
  world.StepSeconds(seconds - 3.3 / pitch + 0.5);
  audio.SetCapture(nullptr);
  ASSERT_GE(window.left.size(), size_t(kRate / 4));
  EXPECT_EQ(follower.State, SyncedAudioSource::PlayState::Playing);
  ASSERT_GT(engine::audio_test::Rms(window.right), 0.1f) << "the follower sounds";

  EXPECT_EQ(BestLag(window.left, window.right, 480), 0) << "no drift at pitch " << pitch;
  size_t different = 0;
  for (size_t i = 0; i < window.left.size(); ++i) different += window.left[i] != window.right[i];
  EXPECT_EQ(different, 0u) << "the same sample, not merely near it";
}

INSTANTIATE_TEST_SUITE_P(Pitches, SyncedAudioDriftTest, ::testing::Values(1.0f, 1.25f));

}  // namespace
}  // namespace Quillon::Audio
