/*
 * Checks how synced music tracks start, stop and hand over the master role, in simulated time.
 * SyncedWorld builds the tracks and captures the rendered samples; a test gives commands, steps
 * the world to just before or after a boundary, and compares states, event counts and samples. The
 * master, the list of tracks and the OnLoop and OnBeat events are reached through the class, so
 * starting or stopping one track shows in the others. Tracks of 8 s in 4 chunks at 120 bpm have a
 * boundary every 2 s and a beat every 0.5 s.
 */
#include "framework/audio/synced_audio_source.h"

#include <gtest/gtest.h>

#include "tests/framework/audio/synced_audio_support.h"

namespace Quillon::Audio {
namespace {

using namespace synced_test;
using PlayState = SyncedAudioSource::PlayState;

class SyncedAudioSourceTest : public SyncedWorld {};

TEST_F(SyncedAudioSourceTest,
       AnEightSecondClipOfFourChunksAt120BpmLoopsEveryTwoSecondsAndBeatsAcrossTheWrap) {
  SyncedAudioSource& master = Track(Silence(8 * kRate), 4, 120);
  std::vector<double> loops;
  std::vector<int> beats;
  SyncedAudioSource::OnLoop().Subscribe(
      [&] { loops.push_back(master.Audio()->timeSamples() / double(kRate)); });
  SyncedAudioSource::OnBeat().Subscribe([&] { beats.push_back(master.CurrentBeat()); });
  master.PlaySynced();
  EXPECT_EQ(master.State, PlayState::Playing) << "no master yet: it starts at once";
  EXPECT_EQ(SyncedAudioSource::Master(), &master);
  EXPECT_FLOAT_EQ(SyncedAudioSource::ChunkLength(), 2.0f);
  // 8.5 s at a beat every 0.5 s makes 17 beats: 1 to 15, then 0 at the wrap at 8 s, then 1 at 8.5
  // s.
  world.StepSeconds(8.5);
  // Frames of 1/64 s land exactly on every boundary and beat.
  EXPECT_EQ(loops, (std::vector<double>{2, 4, 6, 0})) << "the fourth boundary is the clip's wrap";
  std::vector<int> expected;
  for (int b = 1; b <= 15; ++b) expected.push_back(b);
  expected.push_back(0);  // 15 → 0 at the wrap still raises the beat
  expected.push_back(1);
  EXPECT_EQ(beats, expected);
  EXPECT_EQ(SyncedAudioSource::PlayingCount(), 1);
  EXPECT_EQ(master.StateName(), " (Master) (Playing)");
}

TEST_F(SyncedAudioSourceTest, AWaitingTrackIsSilentAndStartsOnTheMastersNextBoundaryOnItsPhase) {
  // Both clips repeat every chunk (0.5 s), so a follower on the master's
  // phase sounds exactly like it: left is the master, right the follower.
  const int chunk = kRate / 2;
  // The fourth argument of Track is the priority; the last argument of PeriodicNoise is the seed,
  // and 1 in both calls gives the clips identical samples, which the comparison sample by sample
  // needs.
  SyncedAudioSource& master = Track(Clip(PeriodicNoise(4 * chunk, chunk, 1)), 4, 120, 0, true, -1);
  SyncedAudioSource& follower = Track(Clip(PeriodicNoise(4 * chunk, chunk, 1)), 4, 120, 0, true, 1);
  master.PlaySynced();
  world.StepSeconds(0.3);
  std::vector<PlayState> changes;
  follower.StateChanged.Subscribe([&](PlayState s) { changes.push_back(s); });
  follower.PlaySynced();
  EXPECT_EQ(follower.State, PlayState::WaitingToPlay);
  world.StepSeconds(0.5);
  EXPECT_EQ(follower.State, PlayState::Playing);
  EXPECT_EQ(changes, (std::vector<PlayState>{PlayState::WaitingToPlay, PlayState::Playing}));
  EXPECT_EQ(SyncedAudioSource::Master(), &master);

  // Silent until the first frame after the boundary at 0.5 s of clip time.
  size_t firstRight = 0;
  while (firstRight < capture.frames() && capture.right(firstRight) == 0) ++firstRight;
  // A follower that stayed silent would leave firstRight at capture.frames(), which the upper
  // limit below rejects; without that limit the loop over the samples could pass without comparing
  // one.
  EXPECT_GE(firstRight, size_t(chunk)) << "nothing of it before the boundary";
  EXPECT_LE(firstRight, size_t(chunk + kFrameSamples)) << "it starts in the frame after the boundary";
  // From its first sample on, it is the master's very sample.
  for (size_t i = firstRight; i < capture.frames(); ++i) ASSERT_EQ(capture.right(i), capture.left(i)) << i;
  // Only the phase within a chunk has to agree, as the two may be in different chunks of their
  // clips.
  EXPECT_EQ(follower.Audio()->timeSamples() % chunk, master.Audio()->timeSamples() % chunk);
}

TEST_F(SyncedAudioSourceTest, TheMusicSoundsAtItsPitchAndItsBeatsComeFasterInRealTime) {
  // 1000 Hz, a whole number of periods per clip.
  SyncedAudioSource& master = Track(Clip(engine::audio_test::Sine(1000, 8 * kRate)), 4, 120);
  master.Audio()->SetPitch(1.25f);
  int beats = 0;
  SyncedAudioSource::OnBeat().Subscribe([&] { ++beats; });
  master.PlayNow();
  world.StepSeconds(4.0);  // 5 s of clip time
  EXPECT_EQ(beats, 10) << "a beat every 0.4 s of real time";
  EXPECT_NEAR(master.Audio()->time(), 5.0f, 1e-4f);
  // Rising zero crossings over the last 2 s of output: 1250 per second.
  int rising = 0;
  for (size_t i = capture.frames() - 2 * kRate; i < capture.frames(); ++i)
    rising += capture.left(i - 1) < 0 && capture.left(i) >= 0;
  // 1000 Hz * 1.25 * 2 s = 2500; one crossing more or less may fall at the edge of the window.
  EXPECT_NEAR(rising, 2500, 1);
}

TEST_F(SyncedAudioSourceTest, AOneShotTrackWaitsToStopAtOnceAndStopsAtTheNextBoundary) {
  SyncedAudioSource& master = Track(Silence(8 * kRate), 4, 120);
  SyncedAudioSource& once = Track(Silence(8 * kRate), 4, 120, 0, false);
  master.PlayNow();
  world.StepSeconds(0.5);
  once.PlayNow();
  EXPECT_EQ(once.State, PlayState::WaitingToStop);
  EXPECT_EQ(SyncedAudioSource::PlayingCount(), 2);
  // The clip is 8 s long, so a stop this early comes from the boundary and not from the clip
  // running out.
  world.StepSeconds(1.45);  // 1.95 s
  EXPECT_EQ(once.State, PlayState::WaitingToStop);
  world.StepSeconds(0.1);  // past the boundary at 2 s
  EXPECT_EQ(once.State, PlayState::Stopped);
  EXPECT_FALSE(once.Audio()->isPlaying());
  EXPECT_EQ(master.State, PlayState::Playing);
}

TEST_F(SyncedAudioSourceTest, StoppingTheMasterHandsOverToTheHighestPriorityPlayingTrack) {
  SyncedAudioSource& low = Track(Silence(8 * kRate), 4, 120, 0);
  SyncedAudioSource& high = Track(Silence(8 * kRate), 4, 120, 5);
  SyncedAudioSource& mid = Track(Silence(8 * kRate), 4, 120, 2);
  low.PlayNow();
  mid.PlayNow();
  EXPECT_EQ(SyncedAudioSource::Master(), &mid) << "a higher priority takes over when it starts";
  high.PlaySynced();
  EXPECT_EQ(high.State, PlayState::WaitingToPlay);
  EXPECT_EQ(SyncedAudioSource::Master(), &mid) << "a waiting track is not a master";
  world.StepSeconds(0.3);
  int loops = 0;
  SyncedAudioSource::OnLoop().Subscribe([&] { ++loops; });
  mid.StopNow();
  EXPECT_EQ(SyncedAudioSource::Master(), &low);
  // low is at 0.3 s here, so 1 s more takes it to 1.3 s, short of its boundary at 2 s; the second
  // step of 1 s passes that boundary once.
  world.StepSeconds(1.0);
  EXPECT_EQ(loops, 0) << "the new master raises no boundary it did not pass";
  world.StepSeconds(1.0);
  EXPECT_EQ(loops, 1);
  EXPECT_EQ(high.State, PlayState::Playing);
  EXPECT_EQ(SyncedAudioSource::Master(), &high);
  // high starts in its first chunk on low's phase: with low near 2.3 s, both sides are near 0.3 s.
  // 2 * kRate is one chunk in samples.
  EXPECT_EQ(high.Audio()->timeSamples(), low.Audio()->timeSamples() % (2 * kRate));

  high.StopNow();
  low.StopNow();
  EXPECT_EQ(SyncedAudioSource::Master(), nullptr);
  mid.PlaySynced();
  EXPECT_EQ(mid.State, PlayState::Playing) << "without a master a synced start is immediate";
}

TEST_F(SyncedAudioSourceTest, WaitingTracksStartOnTheirOwnWhenNoMasterRemains) {
  SyncedAudioSource& master = Track(Silence(8 * kRate), 4, 120);
  SyncedAudioSource& waiting = Track(Silence(8 * kRate), 4, 120);
  master.PlayNow();
  world.Step();
  waiting.PlaySynced();
  master.StopNow();
  EXPECT_EQ(waiting.State, PlayState::WaitingToPlay);
  // Stopping the master does not start the waiting track inside StopNow; the start comes with the
  // next frame.
  world.Step();
  EXPECT_EQ(waiting.State, PlayState::Playing);
  EXPECT_EQ(SyncedAudioSource::Master(), &waiting);
}

TEST_F(SyncedAudioSourceTest, ADisabledTrackLeavesTheListAndItsMasterRole) {
  SyncedAudioSource& a = Track(Silence(8 * kRate), 4, 120, 1);
  SyncedAudioSource& b = Track(Silence(8 * kRate), 4, 120, 0);
  a.PlayNow();
  b.PlayNow();
  EXPECT_EQ(SyncedAudioSource::audios().size(), 2u);
  // No frame is stepped after this: the stop, the hand-over to b and the removal from the list
  // must all be done when SetActive returns.
  a.gameObject().SetActive(false);
  EXPECT_EQ(a.State, PlayState::Stopped);
  EXPECT_EQ(SyncedAudioSource::Master(), &b);
  EXPECT_EQ(SyncedAudioSource::audios().size(), 1u);
}

}  // namespace
}  // namespace Quillon::Audio
