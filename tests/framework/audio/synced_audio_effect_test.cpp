/*
 * Schedules effects against the loop boundaries of a silent master track and checks, sample by
 * sample, where they sound. A track's clip is split into equal chunks, and the time left in the
 * current chunk, divided by the master's pitch, decides when an effect starts. The later tests
 * cover what hangs on the loop event: a player that triggers an effect every few loops, and a
 * track list that swaps the clip. The master has to be playing before Schedule() is called, as the
 * times are taken from it.
 */
#include "framework/audio/synced_audio_effect.h"

#include <gtest/gtest.h>

#include "framework/audio/synced_audio_effect_player.h"
#include "framework/audio/synced_audio_track_list.h"
#include "tests/framework/audio/synced_audio_support.h"

namespace Quillon::Audio {
namespace {

using namespace synced_test;
using PlayState = SyncedAudioSource::PlayState;

class SyncedAudioEffectTest : public SyncedWorld {
 protected:
  SyncedAudioEffect& Effect(engine::AudioClip* clip) {
    engine::SceneObject& object = world.CreateObject("Effect");
    auto& source = object.AddComponent<engine::AudioSource>();
    source.SetPlayOnAwake(false);
    source.SetClip(clip);
    source.SetPanStereo(1);  // the effect alone on the right
    return object.AddComponent<SyncedAudioEffect>();
  }
  // Gives the first frame with sound on the right channel, or -1 for silence. The master's clips
  // are silent, so whatever is found there comes from the effect.
  long FirstRight() const {
    for (size_t i = 0; i < capture.frames(); ++i)
      if (capture.right(i) != 0) return static_cast<long>(i);
    return -1;
  }
  long LastRight() const {
    for (size_t i = capture.frames(); i-- > 0;)
      if (capture.right(i) != 0) return static_cast<long>(i);
    return -1;
  }
};

// The 1 s effect doesn't fit into the 0.5 s before the boundary at 2 s. It is aimed at the next
// one, at 4 s, and so starts at 4 - 1 = 3 s.
TEST_F(SyncedAudioEffectTest, AnEffectLongerThanTheTimeLeftEndsOnTheFollowingBoundary) {
  SyncedAudioSource& master = Track(Silence(8 * kRate), 4, 120);
  SyncedAudioEffect& effect = Effect(Clip(std::vector<float>(kRate, 0.5f)));  // 1 s
  master.PlayNow();
  world.StepSeconds(1.5);  // 0.5 s to the boundary at 2 s
  ASSERT_DOUBLE_EQ(SyncedAudioSource::TimeUntilLoopExact(), 0.5);
  effect.Schedule();
  EXPECT_DOUBLE_EQ(effect.ScheduledPlayTime, 3.0) << "one chunk later, so that it ends at 4 s";
  world.StepSeconds(3.0);
  EXPECT_EQ(FirstRight(), 3 * kRate);
  EXPECT_EQ(LastRight(), 4 * kRate - 1) << "its last sample is the one before the boundary";
}

TEST_F(SyncedAudioEffectTest, ClipSecondsBecomeRealSecondsThroughTheMastersPitch) {
  SyncedAudioSource& master = Track(Silence(8 * kRate), 1, 120);
  SyncedAudioEffect& effect = Effect(Clip(std::vector<float>(kRate / 10, 0.5f)));
  // With this off the effect starts on the boundary instead of ending there.
  effect.syncWithLoopEnd = false;
  master.Audio()->SetPitch(1.5f);
  master.PlayNow();
  // 1125 clip samples per frame at pitch 1.5: one frame reaches 5 s exactly.
  master.Audio()->SetTimeSamples(5 * kRate - 1125);
  world.Step();
  ASSERT_DOUBLE_EQ(SyncedAudioSource::TimeUntilLoopExact(), 3.0);
  const uint64_t now = audio.dspFrames();
  effect.Schedule();
  // The clip is one chunk of 8 s and stands at 5 s. The 3 s left pass in 3 / 1.5 = 2 s of real
  // time.
  EXPECT_DOUBLE_EQ(effect.ScheduledPlayTime - audio.dspTime(), 2.0);
  world.StepSeconds(2.5);
  EXPECT_EQ(FirstRight(), static_cast<long>(now + 2 * kRate));
}

TEST_F(SyncedAudioEffectTest, StopScheduledSilencesTheStartAndTheOnPlayCall) {
  SyncedAudioSource& master = Track(Silence(8 * kRate), 4, 120);
  SyncedAudioEffect& effect = Effect(Clip(std::vector<float>(kRate / 10, 0.5f)));
  effect.syncWithLoopEnd = false;
  effect.invokeEvent = true;
  master.PlayNow();
  world.Step();
  effect.Schedule();
  world.StepSeconds(0.5);
  // The stop comes about 0.5 s in, well before the boundary at 2 s where the effect would have
  // started; the 3 s that follow run past it.
  effect.StopScheduled();
  world.StepSeconds(3.0);
  EXPECT_EQ(FirstRight(), -1);
  EXPECT_FALSE(effect.IsInvoking());
}

TEST_F(SyncedAudioEffectTest, APlayerTriggersEveryFourthLoopAndRetriesAFailedComparisonAtEveryLoop) {
  SyncedAudioSource& master = Track(Silence(8 * kRate), 4, 120);
  SyncedAudioEffect& effect = Effect(Clip(std::vector<float>(kRate / 10, 0.5f)));
  auto& player = effect.gameObject().AddComponent<SyncedAudioEffectPlayer>();
  player.schedulePlay = false;
  player.loopPlayFrequency = 4;
  player.matchCount = 0;
  player.comparisonMode = ComparisonMode::GreaterThan;
  player.forAudios = {&master};
  master.PlayNow();
  std::vector<int> played;  // loops after which the effect sounds
  int loop = 0;
  // The effect lasts 0.1 s and loops are 2 s apart, so it is seen only at the loop that triggered
  // it. That needs the player to have acted before this subscriber, which is added after it.
  SyncedAudioSource::OnLoop().Subscribe([&] {
    ++loop;
    if (effect.Audio->isPlaying()) played.push_back(loop);
  });
  world.StepSeconds(8.05);  // loops 1 … 4
  EXPECT_EQ(played, (std::vector<int>{4}));
  player.matchCount = 5;   // 1 playing track is not more than 5
  world.StepSeconds(8.0);  // loops 5 … 8
  EXPECT_EQ(played, (std::vector<int>{4}));
  player.matchCount = 0;
  // The comparison failed at loop 8 and left the count of loops as it was, so loop 9 tries again
  // at once instead of waiting for loop 12.
  world.StepSeconds(2.0);  // loop 9: the counter was not cleared
  EXPECT_EQ(played, (std::vector<int>{4, 9}));
}

// The clips hold different constant levels, 0.25 and 0.5, so a captured sample tells which of them
// is sounding.
TEST_F(SyncedAudioEffectTest, ATrackListChangesTheClipOnLoopsAtTheSameSampleOrWhenTheTrackStops) {
  engine::AudioClip* first = Clip(std::vector<float>(8 * kRate, 0.25f));
  engine::AudioClip* second = Clip(std::vector<float>(8 * kRate, 0.5f));
  SyncedAudioSource& track = Track(first, 4, 120, 0, true, -1);
  auto list = std::make_unique<AudioCollection>();
  list->collection = {first, second};
  auto& tracks = track.gameObject().AddComponent<SyncedAudioTrackList>();
  tracks.tracklist = list.get();
  tracks.changeOnLoop = true;
  track.PlayNow();
  world.StepSeconds(2.0);
  EXPECT_EQ(track.Audio()->clip(), second);
  EXPECT_TRUE(track.Audio()->isPlaying());
  const int at = track.Audio()->timeSamples();
  world.Step();
  EXPECT_EQ(track.Audio()->timeSamples(), at + kFrameSamples) << "it goes on where the old clip was";
  EXPECT_EQ(capture.left(capture.frames() - 1), 0.5f);

  tracks.changeOnLoop = false;
  track.StopNow();
  EXPECT_EQ(track.Audio()->clip(), first) << "Get(2) wraps to the first";
  tracks.ResetTrack();
  EXPECT_EQ(track.Audio()->clip(), first);
  // The loop and the stop each advanced the count, which is also the index into the list: 1 chose
  // the second clip and 2 wrapped to the first. ResetTrack() leaves it unchanged.
  EXPECT_EQ(tracks.stopCount, 2);
}

}  // namespace
}  // namespace Quillon::Audio
