/*
 * Plays audio sources in a headless world and checks them from two sides: the state and position
 * read back from the source, and the samples the engine hands to a capture. Time moves only when a
 * test steps the world, by frames of fixed length, which is why positions can be compared exactly.
 * Play, Stop and seeks show on the source at once, while the sound follows with the next step.
 * Most clips hold a constant value, so the output level can be read as a gain.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_filters.h"
#include "engine/audio/audio_listener.h"
#include "engine/testing/headless_world.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

using namespace audio_test;

// The engine reference is taken from the world, so the world has to be declared first. The shared
// clip is one second of 0.5 at 48,000 Hz.
class AudioSourceTest : public ::testing::Test {
 protected:
  HeadlessWorld world{kFrame};
  AudioEngine& engine = world->Service<AudioEngine>();
  Capture capture;
  std::unique_ptr<AudioClip> clip = MakeClip(Constant(0.5f, 48000));

  AudioSourceTest() { engine.SetCapture(&capture); }

  // Play on awake is turned off so that playback begins with the test's own Play(). Looping is the
  // default here, which keeps a source from running out during long steps.
  AudioSource& Source(AudioClip* c = nullptr, bool loop = true) {
    SceneObject& object = world.CreateObject("Source");
    AudioSource& source = object.AddComponent<AudioSource>();
    source.SetPlayOnAwake(false);
    source.SetClip(c ? c : clip.get());
    source.SetLoop(loop);
    return source;
  }
};

TEST_F(AudioSourceTest, ThePositionMovesByExactlyTheSamplesTheElapsedTimeCovers) {
  AudioSource& source = Source();
  source.Play();
  EXPECT_TRUE(source.isPlaying()) << "playing from the call on";
  EXPECT_EQ(source.timeSamples(), 0);
  world.Step(10);
  EXPECT_EQ(source.timeSamples(), 10 * kFrameSamples);
  EXPECT_FLOAT_EQ(source.time(), 10 * kFrame);
  EXPECT_DOUBLE_EQ(engine.dspTime(), 10 * kFrame);
  EXPECT_EQ(capture.frames(), 10u * kFrameSamples);
  EXPECT_EQ(capture.FirstSound(), 0) << "it sounds from the first sample of the frame after Play";
}

TEST_F(AudioSourceTest, AClipThatDoesNotLoopEndsStoppedAtZero) {
  auto shortClip = MakeClip(Constant(0.5f, 1000));
  AudioSource& source = Source(shortClip.get(), false);
  source.Play();
  // Two frames of 750 samples reach past the clip's 1,000, so it ends 250 samples into the second
  // frame. Sample 999 is the last to sound, and the rest of that frame is silent.
  world.Step(2);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.timeSamples(), 0);
  EXPECT_EQ(capture.FirstSound(1e-6f), 0);
  EXPECT_EQ(capture.left(999), 0.5f);
  EXPECT_EQ(capture.left(1000), 0.0f);
}

TEST_F(AudioSourceTest, PlayStartsWhereThePositionWasSetAndStopGoesBackToZero) {
  AudioSource& source = Source();
  // 0.5 s * 48,000 = 24,000 samples.
  source.SetTime(0.5f);
  EXPECT_EQ(source.timeSamples(), 24000) << "a stopped source keeps the position it was given";
  source.Play();
  world.Step();
  EXPECT_EQ(source.timeSamples(), 24000 + kFrameSamples);
  // Seeks while playing; the next frame goes on from sample 100.
  source.SetTimeSamples(100);
  EXPECT_EQ(source.timeSamples(), 100) << "a seek reads back at once";
  world.Step();
  EXPECT_EQ(source.timeSamples(), 100 + kFrameSamples);
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.timeSamples(), 0);
  source.Play();
  world.Step();
  EXPECT_EQ(source.timeSamples(), kFrameSamples);
}

TEST_F(AudioSourceTest, AScheduledStartSoundsOnTheSampleOfItsOutputClockTime) {
  AudioSource& source = Source();
  world.Step(3);
  const double when = AudioSettings::dspTime() + 0.1;  // sample 2250 + 4800
  source.PlayScheduled(when);
  world.Step();
  EXPECT_TRUE(source.isPlaying()) << "a scheduled source counts as playing";
  EXPECT_EQ(source.timeSamples(), 0) << "and waits at the start";
  world.Step(10);
  EXPECT_EQ(capture.FirstSound(), 7050);
  // 14 frames make 10,500 output samples, of which 10,500 - 7,050 = 3,450 come after the start.
  // Sample 7,050 lies 300 samples into the tenth frame, so a start rounded to a frame edge would
  // fail both checks.
  EXPECT_EQ(source.timeSamples(), 14 * kFrameSamples - 7050);
}

TEST_F(AudioSourceTest, PitchScalesHowFastThePositionMoves) {
  AudioSource& source = Source();
  source.SetPitch(1.5f);
  source.Play();
  world.Step(4);
  // 3,000 output samples at pitch 1.5 move the position by 4,500. Multiplying by 3 before halving
  // keeps the sum in whole numbers.
  EXPECT_EQ(source.timeSamples(), 4 * kFrameSamples * 3 / 2);
  source.SetPitch(0.5f);
  world.Step(4);  // the change reaches the mixer with the next frame's batch
  // Another 3,000 at pitch 0.5 add 1,500, for 6,000 in total. The new pitch applies from the
  // change on and does not rescale the distance already covered.
  EXPECT_EQ(source.timeSamples(), 4 * kFrameSamples * 3 / 2 + 4 * kFrameSamples / 2);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
  AudioSource& source = Source();
  source.Play();
  world.Step(2);
  source.Pause();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(source.isPaused());
  world.Step(3);
  // The three paused frames add nothing, and the frame after UnPause brings the position to three
  // frames, not six.
  EXPECT_EQ(source.timeSamples(), 2 * kFrameSamples);
  source.UnPause();
  world.Step();
  EXPECT_EQ(source.timeSamples(), 3 * kFrameSamples);
}

TEST_F(AudioSourceTest, TheListenersPauseHoldsEverySourceButThoseThatIgnoreIt) {
  AudioSource& music = Source();
  AudioSource& menu = Source();
  menu.SetIgnoreListenerPause(true);
  music.Play();
  menu.Play();
  world.Step();
  // Of four frames, two pass under the listener's pause. The music holds at one frame and ends at
  // two, while the menu source reaches three before the pause is lifted.
  AudioListener::SetPause(true);
  EXPECT_TRUE(AudioListener::pause());
  world.Step(2);
  EXPECT_EQ(music.timeSamples(), kFrameSamples);
  EXPECT_EQ(menu.timeSamples(), 3 * kFrameSamples);
  AudioListener::SetPause(false);
  world.Step();
  EXPECT_EQ(music.timeSamples(), 2 * kFrameSamples);
}

TEST_F(AudioSourceTest, VolumeMutePanAndDistanceSetTheLevelOfEachSide) {
  struct Case {
    const char* what;
    void (*set)(AudioSource&);
    float left, right;
  };
  // The clip's value is 0.5, so volume 0.5 gives 0.25. Panning lowers the far side and leaves the
  // near side as it is: at -0.5 the left stays at 0.5 and the right falls to 0.25. For distance,
  // 0.5 / 4 = 0.125.
  const Case cases[] = {
      {"volume", [](AudioSource& s) { s.SetVolume(0.5f); }, 0.25f, 0.25f},
      {"mute", [](AudioSource& s) { s.SetMute(true); }, 0, 0},
      {"pan right", [](AudioSource& s) { s.SetPanStereo(1); }, 0, 0.5f},
      {"pan half left", [](AudioSource& s) { s.SetPanStereo(-0.5f); }, 0.5f, 0.25f},
      // Four units to the listener's right, heard from one: a quarter, all on the right.
      {"distance",
       [](AudioSource& s) {
         s.SetSpatialBlend(1);
         s.transform().SetLocalPosition({4, 0, 0});
       },
       0, 0.125f},
  };
  // One listener, left where it was created, serves all the cases.
  SceneObject& ear = world.CreateObject("Listener");
  ear.AddComponent<AudioListener>();
  for (const Case& c : cases) {
    AudioSource& source = Source();
    c.set(source);
    source.Play();
    capture.samples.clear();
    world.Step(2);
    const size_t last = capture.frames() - 1;
    EXPECT_FLOAT_EQ(capture.left(last), c.left) << c.what;
    EXPECT_FLOAT_EQ(capture.right(last), c.right) << c.what;
    // Removes the source before the next case; it loops, so it would otherwise go on adding to the
    // output that case measures.
    world->objects().DestroyImmediate(source.gameObject());
  }
}

TEST_F(AudioSourceTest, AFilterOnTheObjectShapesItsSoundUnlessEffectsAreBypassed) {
  auto tone = MakeClip(Sine(6000, 48000));
  AudioSource& source = Source(tone.get());
  // The 6,000 Hz tone lies twenty times above the cutoff, so almost nothing of it should pass.
  source.gameObject().AddComponent<AudioLowPassFilter>().SetCutoffFrequency(300);
  source.Play();
  world.Step(8);
  EXPECT_LT(Rms(capture.samples, 2000), 0.01f);
  source.SetBypassEffects(true);
  // Drops the filtered output, so the second measurement covers only sound made with effects
  // bypassed.
  capture.samples.clear();
  world.Step(8);
  EXPECT_GT(Rms(capture.samples, 1000), 0.3f);
}

TEST_F(AudioSourceTest, ANewClipStopsTheSource) {
  AudioSource& source = Source();
  source.Play();
  world.Step(2);
  auto other = MakeClip(Constant(0.1f, 4800));
  // Changing the clip during playback stops the source and rewinds it, so a position in the old
  // clip is not carried into the new one.
  source.SetClip(other.get());
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.timeSamples(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenEnabledAndDisablingStops) {
  SceneObject& object = world.CreateObject("Auto");
  // The object is inactive while the source is added and set up, so the clip and the loop setting
  // are in place when activation starts the playback.
  object.SetActive(false);
  AudioSource& source = object.AddComponent<AudioSource>();
  source.SetClip(clip.get());
  source.SetLoop(true);
  object.SetActive(true);
  EXPECT_TRUE(source.isPlaying());
  world.Step();
  // Disables the component alone; the object itself stays active.
  source.SetEnabled(false);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, ACopyHasTheSettingsButNotThePlayback) {
  AudioSource& source = Source();
  source.SetVolume(0.3f);
  source.SetPitch(1.2f);
  source.Play();
  world.Step();
  SceneObject& copy = world->objects().Instantiate(source.gameObject());
  AudioSource* twin = copy.GetComponent<AudioSource>();
  ASSERT_NE(twin, nullptr);
  // The copy points to the same clip, which is shared and not duplicated.
  EXPECT_EQ(twin->clip(), clip.get());
  EXPECT_FLOAT_EQ(twin->volume(), 0.3f);
  EXPECT_FLOAT_EQ(twin->pitch(), 1.2f);
  EXPECT_FALSE(twin->isPlaying());
  // Each source has a voice of its own, so what is done to one playback does not act on the other.
  EXPECT_NE(twin->voice(), source.voice());
}

}  // namespace
}  // namespace engine
