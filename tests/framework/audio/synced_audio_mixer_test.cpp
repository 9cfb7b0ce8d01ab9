/*
 * Lets a mixer choose which tracks play so that their values add up to a wanted amount, and checks
 * the choice and its timing. Mix() starts or stops tracks until the sum fits, preferring one that
 * fits exactly and otherwise choosing at random. With other tracks sounding, changes can be queued
 * for the next boundary, so sum may already show the new mix while PlayingCount() still shows the
 * old one. The count of playing tracks and the master are static and shared by the mixers of a
 * test.
 */
#include "framework/audio/synced_audio_mixer.h"

#include <gtest/gtest.h>

#include "tests/framework/audio/synced_audio_support.h"

namespace Quillon::Audio {
namespace {

using namespace synced_test;
using PlayState = SyncedAudioSource::PlayState;

class SyncedAudioMixerTest : public SyncedWorld {
 protected:
  // With autoMix on, the mixer plays its minimum as soon as it is enabled, so the flag and the
  // tracks must be set before the object is activated.
  SyncedAudioMixer& Mixer(std::vector<SyncedAudioSource*> tracks, bool autoMix = false) {
    engine::SceneObject& object = world.CreateObject("Mixer");
    object.SetActive(false);
    auto& mixer = object.AddComponent<SyncedAudioMixer>();
    mixer.autoMix = autoMix;
    for (SyncedAudioSource* t : tracks) mixer.audios.push_back(t);
    object.SetActive(true);
    return mixer;
  }
  std::vector<SyncedAudioSource*> Tracks(std::vector<int> values) {
    std::vector<SyncedAudioSource*> out;
    for (int v : values) {
      SyncedAudioSource& t = Track(Silence(8 * kRate));
      t.trackValue = v;
      out.push_back(&t);
    }
    return out;
  }
};

// Both 1 + 1 and the single 2 reach the amount, but the single track must win for each seed.
TEST_F(SyncedAudioMixerTest, AddingPrefersTheExactFitWhateverTheShuffle) {
  for (uint64_t seed = 0; seed < 12; ++seed) {
    SCOPED_TRACE(seed);
    world->Service<engine::RandomService>().Seed(seed);
    auto tracks = Tracks({1, 1, 2});
    SyncedAudioMixer& mixer = Mixer(tracks);
    mixer.Mix(2);
    EXPECT_EQ(tracks[2]->State, PlayState::Playing);
    EXPECT_EQ(tracks[0]->State, PlayState::Stopped);
    EXPECT_EQ(tracks[1]->State, PlayState::Stopped);
    EXPECT_EQ(mixer.sum, 2);
    // Stopping at once lets the next seed begin with nothing playing; a leftover track would still
    // count as playing and could hold the master.
    mixer.StopAllNow();
  }
}

TEST_F(SyncedAudioMixerTest, RemovingPrefersTheExactFitAndOtherwisePicksAtRandom) {
  int firstStopped = 0, secondStopped = 0;
  for (uint64_t seed = 0; seed < 24; ++seed) {
    SCOPED_TRACE(seed);
    world->Service<engine::RandomService>().Seed(seed);
    auto fit = Tracks({2, 1});
    SyncedAudioMixer& a = Mixer(fit);
    a.PlayAll();
    // The sum is 3 and must fall by 1, so the track of value 1 is the exact fit.
    a.Mix(2);
    EXPECT_EQ(fit[0]->State, PlayState::Playing);
    EXPECT_EQ(fit[1]->State, PlayState::WaitingToStop) << "it stops at the next boundary";
    a.StopAllNow();

    auto equal = Tracks({2, 2});
    SyncedAudioMixer& b = Mixer(equal);
    b.PlayAll();
    b.Mix(2);
    EXPECT_EQ(b.sum, 2);
    firstStopped += equal[0]->State == PlayState::WaitingToStop;
    secondStopped += equal[1]->State == PlayState::WaitingToStop;
    b.StopAllNow();
  }
  // Exactly one track goes per seed: the sum of 4 exceeds the amount by 2, and either track covers
  // that.
  EXPECT_EQ(firstStopped + secondStopped, 24);
  EXPECT_GT(firstStopped, 0) << "either may go";
  EXPECT_GT(secondStopped, 0) << "either may go";
}

TEST_F(SyncedAudioMixerTest, AutoMixQueuesTracksOneSecondAfterEveryLoopForTheNextBoundary) {
  auto tracks = Tracks({1, 1, 1, 1});
  SyncedAudioMixer& mixer = Mixer(tracks, true);
  EXPECT_EQ(SyncedAudioSource::PlayingCount(), 1) << "enabled with autoMix: the minimum plays at once";
  EXPECT_EQ(mixer.loopCounter, 1);
  // Equal limits leave no room for chance, so the remix has to reach exactly three tracks.
  mixer.minTracks = mixer.maxTracks = 3;
  world.StepSeconds(0.5);
  EXPECT_EQ(mixer.sum, 1);
  world.StepSeconds(0.6);  // the remix at 1 s
  EXPECT_EQ(mixer.sum, 3);
  EXPECT_EQ(SyncedAudioSource::PlayingCount(), 1) << "queued, not yet sounding";
  world.StepSeconds(1.0);  // past the boundary at 2 s
  EXPECT_EQ(SyncedAudioSource::PlayingCount(), 3);
  EXPECT_EQ(mixer.loopCounter, 2);

  mixer.minTracks = mixer.maxTracks = 1;
  world.StepSeconds(1.0);  // the remix at 3 s queues two stops
  EXPECT_EQ(SyncedAudioSource::PlayingCount(), 3) << "tracks waiting to stop still sound";
  world.StepSeconds(1.0);  // past 4 s
  EXPECT_EQ(SyncedAudioSource::PlayingCount(), 1);

  mixer.SetAutoMix(false);
  mixer.minTracks = mixer.maxTracks = 3;
  // The clock goes from about 4.1 s to 8.1 s, past two more boundaries, so a remix that was still
  // active would have shown.
  world.StepSeconds(4.0);
  EXPECT_EQ(SyncedAudioSource::PlayingCount(), 1) << "no remix once auto-mixing is off";
  mixer.StopAll();
  world.StepSeconds(2.0);
  EXPECT_EQ(SyncedAudioSource::PlayingCount(), 0);
}

TEST_F(SyncedAudioMixerTest, TheMixCurveGivesTheCountAtTheLoopCounter) {
  auto tracks = Tracks({1, 1, 1});
  SyncedAudioMixer& mixer = Mixer(tracks);
  mixer.useMixCurve = true;
  // The curve rises by 1 per loop from 0.5, so at loop 2 it gives 2.5, which becomes a count of 2.
  mixer.mixCurve = engine::AnimationCurve::Linear(0, 0.5f, 10, 10.5f);
  mixer.loopCounter = 2;
  EXPECT_EQ(mixer.GetMixAmount(), 2);
  mixer.useMixCurve = false;
  mixer.minTracks = 2;
  mixer.maxTracks = 50;
  std::string field, message;
  // Plain assignment in code doesn't check the limits; this call does, and brings 50 down to 20.
  mixer.OnFieldsWritten(field, message);
  EXPECT_EQ(mixer.maxTracks, 20);
  for (int i = 0; i < 50; ++i) {
    const int n = mixer.GetMixAmount();
    EXPECT_GE(n, 2);
    EXPECT_LE(n, 20);
  }
}

TEST_F(SyncedAudioMixerTest, PlayOnlyAndStopAllNow) {
  auto tracks = Tracks({1, 1, 1});
  SyncedAudioMixer& mixer = Mixer(tracks);
  mixer.PlayAll();
  EXPECT_EQ(SyncedAudioSource::PlayingCount(), 3) << "without autoMix, at once";
  // The other tracks play on until the next boundary, whereas StopAllNow() below needs no step:
  // the count is 0 and the master is gone at once.
  mixer.PlayOnly(tracks[1]);
  EXPECT_EQ(tracks[0]->State, PlayState::WaitingToStop);
  EXPECT_EQ(tracks[1]->State, PlayState::Playing);
  EXPECT_FALSE(mixer.Play(nullptr));
  EXPECT_FALSE(mixer.Stop(nullptr));
  mixer.StopAllNow();
  EXPECT_EQ(SyncedAudioSource::PlayingCount(), 0);
  EXPECT_EQ(SyncedAudioSource::Master(), nullptr);
}

}  // namespace
}  // namespace Quillon::Audio
