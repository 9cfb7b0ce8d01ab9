/*
 * Checks that the run's music switches its layers on and off and follows the run's speed. The
 * fixture builds a music object with three tracks and one effect, which ScrollMusic gathers when
 * the object is activated. Play and Stop toggle the effect and the track list, while Initialize
 * and Deinitialize decide whether speed changes reach the players' pitch.
 */
#include "game/run/run_music.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "tests/game/player_fixture.h"

namespace {

using Quillon::Audio::SyncedAudioEffect;
using Quillon::Audio::SyncedAudioSource;
using Quillon::Audio::SyncedAudioTrackList;

struct MusicWorld : PlayerWorld {
  ScrollMusic* music = nullptr;
  std::vector<engine::AudioSource*> players;
  SyncedAudioEffect* effect = nullptr;
  SyncedAudioTrackList* list = nullptr;

  MusicWorld() {
    auto& root = world.CreateObject("Music");
    // The root stays inactive until its children and components are in place, so that ScrollMusic
    // finds them all when it wakes.
    root.SetActive(false);
    for (const char* name : {"Base", "Drums", "Lead"}) {
      auto& track = world.CreateObject(name);
      track.SetParent(&root);
      players.push_back(&track.AddComponent<engine::AudioSource>());
      track.AddComponent<SyncedAudioSource>();
    }
    auto& fx = world.CreateObject("Fx");
    fx.SetParent(&root);
    players.push_back(&fx.AddComponent<engine::AudioSource>());
    effect = &fx.AddComponent<SyncedAudioEffect>();
    list = &root.AddComponent<SyncedAudioTrackList>();
    root.AddComponent<Quillon::Audio::SyncedAudioMixer>();
    music = &root.AddComponent<ScrollMusic>();
    root.SetActive(true);
  }
};

TEST(ScrollMusic, CreationLeavesOnlyTheBaseLoopAbleToSound) {
  MusicWorld w;
  EXPECT_EQ(w.music->audios.size(), 3u);
  EXPECT_EQ(w.music->effects.size(), 1u);
  EXPECT_NE(w.music->mixer, nullptr);
  EXPECT_FALSE(w.effect->enabled());
  EXPECT_FALSE(w.list->enabled());
  w.music->Play();
  EXPECT_TRUE(w.effect->enabled());
  EXPECT_TRUE(w.list->enabled());
  w.music->Stop();
  EXPECT_FALSE(w.effect->enabled());
  EXPECT_FALSE(w.list->enabled());
}

TEST(ScrollMusic, PitchFollowsTheSpeedOnlyWhileInitialized) {
  MusicWorld w;
  w.music->Initialize();
  w.run.speedMultiplier = 1;
  w.run.speedChanged.Invoke();
  for (auto* player : w.players) EXPECT_FLOAT_EQ(player->pitch(), 1);
  // Pitch is the current speed over the base speed, 2.5 / 2 = 1.25, and applies to the effect's
  // player too. After Deinitialize it keeps this value instead of returning to 1.
  w.run.speedMultiplier = 2.5f / 2;  // base speed 2, now 2.5
  w.run.speedChanged.Invoke();
  for (auto* player : w.players) EXPECT_FLOAT_EQ(player->pitch(), 1.25f);
  w.music->Deinitialize();
  w.run.speedMultiplier = 1.1f;
  w.run.speedChanged.Invoke();
  for (auto* player : w.players) EXPECT_FLOAT_EQ(player->pitch(), 1.25f);
}

TEST(ScrollMusic, StopOnAnInactiveMusicObjectDoesNothing) {
  MusicWorld w;
  // Play first enables both components, so an ignored Stop can be told from one that worked.
  w.music->Play();
  w.music->gameObject().SetActive(false);
  w.music->Stop();
  EXPECT_TRUE(w.effect->enabled());
  EXPECT_TRUE(w.list->enabled());
}

}  // namespace
