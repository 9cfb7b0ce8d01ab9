/*
 * Plays sounds through an AudioManager and drives a mixer, then checks volumes, positions and
 * decibel levels as the tests step the world's clock by hand. The first fixture builds one manager
 * whose setting source supplies the volume 0.8; sounds take their sources from its pool of ten.
 * The second fixture adds a mixer with one music group, so that a level set through a control can
 * be read back under the name MusicVolume. The current track, the pause count and the list of
 * snapshot controls are static, so several components act on the same state.
 */
#include "framework/audio/audio_manager.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "framework/audio/audio_collection.h"
#include "framework/audio/audio_pause.h"
#include "framework/audio/mixer_control.h"
#include "framework/audio/mixer_snapshot_control.h"
#include "framework/audio/track_player.h"
#include "framework/persistence/persistent_data.h"
#include "tests/framework/audio/synced_audio_support.h"

namespace Quillon::Audio {
namespace {

using namespace synced_test;

class AudioManagerTest : public SyncedWorld {
 protected:
  // The world belongs to the base class and so exists before this initializer runs. Manager() must
  // not use beep, which is declared below and initialized after it.
  AudioManager& manager = Manager();
  engine::AudioClip* beep = Clip(std::vector<float>(kRate / 2, 0.1f));  // 0.5 s

  // The object stays inactive while its components are added, so defaultSetting is already in
  // place when the manager is activated.
  AudioManager& Manager() {
    engine::SceneObject& object = world.CreateObject("Audio");
    object.SetActive(false);
    auto& setting = object.AddComponent<engine::AudioSource>();
    setting.SetPlayOnAwake(false);
    setting.SetVolume(0.8f);
    auto& m = object.AddComponent<AudioManager>();
    m.defaultSetting = &setting;
    object.SetActive(true);
    return m;
  }
};

// No step runs between the ten plays, so all the half-second sounds overlap and every source is
// taken. The next request returns null and logs an error instead of enlarging the pool.
TEST_F(AudioManagerTest, TheEleventhOverlappingSoundIsRefusedUntilOneEnds) {
  ASSERT_EQ(manager.pool.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    engine::AudioSource* source = manager.PlayAudio(beep);
    ASSERT_NE(source, nullptr) << i;
    EXPECT_FLOAT_EQ(source->volume(), 0.8f) << "the setting's volume";
  }
  EXPECT_EQ(manager.PlayAudio(beep), nullptr);
  EXPECT_TRUE(world.logs().Contains(engine::LogLevel::Error,
                                    "Could not play audio as audio manager has reached max size"));
  EXPECT_TRUE(manager.IsPlaying(beep));
  // 0.6 s outlasts the 0.5 s clip, so the sources are free again and the next play reuses one: the
  // pool still holds ten.
  world.StepSeconds(0.6);
  EXPECT_FALSE(manager.IsPlaying(beep));
  EXPECT_NE(manager.PlayAudio(beep), nullptr) << "an ended sound frees its source";
  EXPECT_EQ(manager.pool.size(), 10u);
}

TEST_F(AudioManagerTest, FadesStartFromTheirVolumeReachTheTargetInTheirTimeAndStopAtZero) {
  auto loopClip = Clip(std::vector<float>(kRate, 0.1f));
  engine::AudioSource* source = manager.PlayAudio(loopClip);
  // The clip lasts 1 s and the fade 2 s; without looping the source would end before the fade
  // does.
  source->SetLoop(true);
  source->SetVolume(1);
  manager.FadeAudio(source, 2, 0, 1);
  EXPECT_LE(source->volume(), 0.011f) << "it drops to the start volume first";
  // Halfway through a 2 s fade from 0 to 1 the volume is about 0.5. The tolerance allows for the
  // fade moving in steps.
  world.StepSeconds(1.0);
  EXPECT_NEAR(source->volume(), 0.5f, 0.03f);
  world.StepSeconds(1.05);
  EXPECT_FLOAT_EQ(source->volume(), 1.0f);
  EXPECT_TRUE(source->isPlaying());

  manager.FadeAudio(source, 0.5f, 1, 0);
  world.StepSeconds(0.6);
  EXPECT_FLOAT_EQ(source->volume(), 0.0f);
  EXPECT_FALSE(source->isPlaying()) << "a fade to 0 stops the source";
}

// Both clips last 4 s, longer than the two fades and the clip-in together, so a source that has
// stopped was stopped by the fade and not by the end of its clip.
TEST_F(AudioManagerTest, ATrackPlayerCrossFadesTheSharedCurrentTrack) {
  auto trackA = Clip(std::vector<float>(4 * kRate, 0.1f));
  auto trackB = Clip(std::vector<float>(4 * kRate, 0.1f));
  engine::SceneObject& object = world.CreateObject("Tracks");
  object.SetActive(false);
  auto& player = object.AddComponent<TrackPlayer>();
  player.playOnEnable = false;
  object.SetActive(true);
  player.fadeTime = 1;
  player.clipIn = 0.5f;
  player.PlayClip(trackA);
  engine::AudioSource* first = TrackPlayer::trackSource();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->timeSamples(), kRate / 2) << "a new track starts at clipIn";
  world.StepSeconds(1.1);
  EXPECT_FLOAT_EQ(first->volume(), 1.0f);
  player.PlayClip(trackB);
  // The new track gets a source of its own, because the old one must go on sounding while it fades
  // out.
  EXPECT_NE(TrackPlayer::trackSource(), first);
  world.StepSeconds(1.1);
  EXPECT_FALSE(first->isPlaying()) << "the previous track faded out and stopped";
  EXPECT_FLOAT_EQ(TrackPlayer::trackSource()->volume(), 1.0f);
}

TEST_F(AudioManagerTest, ACollectionWrapsItsIndexAndPlaysThroughTheManager) {
  AudioCollection hits;
  auto a = Clip({0.1f}), b = Clip({0.2f}), c = Clip({0.3f});
  hits.collection = {a, b, c};
  // Indexes wrap by the size: with three clips 7 gives 7 % 3 = 1, which is b, and so does the 4
  // used below. Index() returns -1 for a clip that isn't in the collection.
  EXPECT_EQ(hits.Get(7).get(), b);
  EXPECT_EQ(hits.Index(c), 2);
  EXPECT_EQ(hits.Index(beep), -1);
  EXPECT_TRUE(hits.Contains(a));
  engine::AudioSource* played = hits.PlayClip(4);
  ASSERT_NE(played, nullptr);
  EXPECT_EQ(played->clip(), b);
  EXPECT_TRUE(hits.Contains(hits.PlayRandomClip()->clip()));
}

// Each enabled component adds one to a shared count, and the listener is paused while that count
// is above zero. It goes 2, 1, 0 here, and only the last step resumes the audio.
TEST_F(AudioManagerTest, AudioStaysPausedUntilTheLastPauseIsDisabled) {
  auto& first = world.CreateObject("Pause1").AddComponent<Quillon::AudioPause>();
  auto& second = world.CreateObject("Pause2").AddComponent<Quillon::AudioPause>();
  EXPECT_EQ(Quillon::AudioPause::pauseCount(), 2);
  EXPECT_TRUE(engine::AudioListener::pause());
  first.SetEnabled(false);
  EXPECT_TRUE(engine::AudioListener::pause());
  second.SetEnabled(false);
  EXPECT_FALSE(engine::AudioListener::pause());
  EXPECT_EQ(Quillon::AudioPause::pauseCount(), 0);
}

// The mixer's assets outlive the world that used them, as loaded assets do.
struct MixerAssets {
  engine::AudioMixer mixer;
  engine::AudioMixerGroup music;
  engine::AudioMixerSnapshot quiet, silent;

  MixerAssets() {
    mixer.SetName("Mixer");
    music.SetName("Music");
    music.mixer = &mixer;
    music.exposedVolume = "MusicVolume";
    music.Awake();
    quiet.mixer = &mixer;
    quiet.levels = {{&music, -12}};
    quiet.Awake();
    silent.mixer = &mixer;
    silent.levels = {{&music, -80}};
    silent.Awake();
  }
};

// MixerAssets is the first base, so it is constructed before the world and destroyed after it.
// Swapping the bases would leave the world's components with dangling pointers to the mixer while
// they are torn down.
class MixerControlTest : public MixerAssets, public SyncedWorld {
 protected:
  // The parameter name is set before activation, and the storage key is expected to be built from
  // it: MixerControl followed by MusicVolume.
  MixerControl& Control() {
    engine::SceneObject& object = world.CreateObject("Control");
    object.SetActive(false);
    auto& control = object.AddComponent<MixerControl>();
    control.audioMixer = &mixer;
    control.parameterName = "MusicVolume";
    object.SetActive(true);
    return control;
  }
  float Level() const {
    float db = 0;
    mixer.GetFloat("MusicVolume", db);
    return db;
  }
};

TEST_F(MixerControlTest, SliderLevelsBecomeDecibels) {
  MixerControl& control = Control();
  EXPECT_EQ(control.storageKey, "MixerControlMusicVolume");
  struct Case {
    float level, decibels;
  };
  // The level becomes 20 * log10(level): 0.5 gives -6.0206 dB. Zero and negative levels, which
  // have no logarithm, give the floor of -80, and 100 would be 40 dB but is held at 20.
  for (const Case c : {Case{1, 0}, Case{0.5f, -6.0206f}, Case{0, -80}, Case{-1, -80}, Case{100, 20}}) {
    control.SetValue(c.level);
    EXPECT_NEAR(Level(), c.decibels, 1e-3f) << c.level;
  }
  control.SetValue(0.5f);
  control.Save();
  // The default of 99 would come back if nothing had been saved, so it can't be mistaken for a
  // level.
  EXPECT_NEAR(PersistentData::GetFloat("MixerControlMusicVolume", 99), -6.0206f, 1e-3f);
  control.SetValue(1);
  control.Revert();
  EXPECT_NEAR(Level(), -6.0206f, 1e-3f) << "revert reads the saved level";
}

TEST_F(MixerControlTest, TogglesSwitchBetweenTheOnAndOffLevels) {
  MixerControl& control = Control();
  control.onValue = 0;
  control.offValue = -80;
  control.Toggle(false);
  EXPECT_EQ(Level(), -80);
  EXPECT_FALSE(control.IsOn());
  control.Toggle(true);
  EXPECT_EQ(Level(), 0);
  EXPECT_TRUE(control.IsOn());
  control.inverseToggle = true;
  control.Toggle(true);
  EXPECT_EQ(Level(), -80) << "inverted: on means the off level";
}

// Enabled controls form a stack of sorts: the latest one decides the snapshot, and disabling it
// hands the mixer back to the one enabled before. With a transition time of 0 a single step is
// enough to see the change.
TEST_F(MixerControlTest, TheMostRecentlyEnabledSnapshotWins) {
  auto& a = world.CreateObject("A").AddComponent<MixerSnapshotControl>();
  a.snapshot = &quiet;
  a.transitionTime = 0;
  a.EnableSnapshot();
  auto& b = world.CreateObject("B").AddComponent<MixerSnapshotControl>();
  b.snapshot = &silent;
  b.transitionTime = 0;
  b.EnableSnapshot();
  world.Step();
  EXPECT_EQ(audio.currentSnapshot(mixer), &silent);
  ASSERT_EQ(MixerSnapshotControl::controls().size(), 2u);
  b.SetEnabled(false);
  world.Step();
  EXPECT_EQ(audio.currentSnapshot(mixer), &quiet);
  EXPECT_EQ(MixerSnapshotControl::controls().size(), 1u);
}

}  // namespace
}  // namespace Quillon::Audio
