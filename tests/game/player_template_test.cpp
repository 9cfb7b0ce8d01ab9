// The shipped character template, played on a fixture row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_mixer.h"
#include "engine/content/asset_registry.h"
#include "engine/content/content_library.h"
#include "engine/physics/collider.h"
#include "framework/audio/audio_manager.h"
#include "game/run/player_controller.h"
#include "tests/engine/audio/audio_test_support.h"
#include "tests/game/player_fixture.h"

namespace {

// A fixture row with a character copied from the loaded content rather than assembled by the test.
// The controller stays null if the template is not found, so tests assert on it before use.
struct CharacterWorld : PlayerWorld {
  engine::AssetRegistry assets;
  engine::ContentLibrary library{world.world(), assets};
  PlayerController* controller = nullptr;

  explicit CharacterWorld(float playerX) {
    // The character's sounds are built-in resources.
    const std::string content = std::string(PROJECT_SOURCE_DIR) + "/content";
    world->platform().dataPath = content;
    // Resources are loaded ahead of the characters that refer to them.
    EXPECT_TRUE(library.LoadFolder(content + "/resources").empty());
    const auto errors = library.LoadFolder(content + "/characters");
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].ToString());
    AddTile(0, -2);
    AddTile(0, 0);
    AddTile(0, 2);
    const engine::SceneObject* characterTemplate = library.FindTemplate("Character");
    EXPECT_NE(characterTemplate, nullptr);
    // The expectation above only records a failure and does not leave the constructor, so this
    // return keeps the null template from being dereferenced.
    if (!characterTemplate) return;
    auto& character =
        world.objects().Instantiate(*characterTemplate, {playerX, 0, 0}, engine::Quaternion(1, 0, 0, 0));
    controller = character.GetComponent<PlayerController>();
    // The fixture's run has to know the character, since it was instantiated here and not made by
    // AddPlayer.
    run.player = controller->movement();
    // Keeps the character at playerX, so the constructor argument alone decides between hit and
    // miss.
    controller->movement()->lerpSpeed = 0;
  }
};

// No frame is stepped, so the references, the animator's speed and the first tile must all be in
// place once the copy has been made. The movement has to sit on the copy itself and not on the
// template.
TEST(CharacterTemplate, CopyIsWiredToItsOwnParts) {
  CharacterWorld w(0);
  ASSERT_NE(w.controller, nullptr);
  EXPECT_EQ(w.controller->gameObject().tag(), "Player");
  EXPECT_TRUE(w.controller->GetComponent<engine::SphereCollider>()->isTrigger);
  EXPECT_EQ(&w.controller->movement()->gameObject(), &w.controller->gameObject());
  EXPECT_NE(w.controller->explosion(), nullptr);
  ASSERT_TRUE(w.controller->shootEvent);
  EXPECT_EQ(w.controller->shootEvent->GetName(), "PlayerShoot");
  EXPECT_FLOAT_EQ(w.controller->animator()->GetFloat("Speed"), w.run.baseSpeed);
  EXPECT_EQ(w.controller->movement()->CurrentTile(), w.run.tiles[0]);
}

TEST(CharacterTemplate, MissSplatsAndStopsPlaying) {
  // An offset of 1.5 is just outside the tile at x 0, the smallest miss used by the movement
  // tests.
  CharacterWorld w(1.5f);
  ASSERT_NE(w.controller, nullptr);
  w.controller->StartGame();
  EXPECT_TRUE(w.controller->animator()->GetBool("Playing"));
  w.run.playing = true;
  w.world.Step();
  EXPECT_EQ(w.run.losses, 1);
  EXPECT_FALSE(w.controller->animator()->GetBool("Playing"));
  // The parameter is cleared in the frame of the miss; another frame lets the animator act on it
  // and reach its state.
  w.world.Step();
  EXPECT_TRUE(w.controller->animator()->IsInState("Splat"));
}

TEST(CharacterTemplate, ShotStopsTheAnimator) {
  CharacterWorld w(0);
  ASSERT_NE(w.controller, nullptr);
  w.controller->StartGame();
  w.controller->TriggerShoot();
  auto* animator = w.controller->animator();
  EXPECT_FALSE(animator->GetBool("Playing"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Jump"), 0);
  EXPECT_EQ(animator->GetInteger("Random"), -1);
  // The row is not playing here, so these frames advance the animator without a landing that could
  // change its parameters.
  w.world.Step(2);
  EXPECT_TRUE(animator->IsInState("Stopped"));
}

TEST(CharacterTemplate, EveryLandingPlaysAHitSoundOfTheCharacterOnTheEffectsGroup) {
  CharacterWorld w(0);
  ASSERT_NE(w.controller, nullptr);
  engine::AudioEngine& audio = w.world->Service<engine::AudioEngine>();
  engine::audio_test::Capture capture;
  audio.SetCapture(&capture);
  PlayerMovement& movement = *w.controller->movement();
  // An idle frame lets the movement find its sounds, and also records the silence that the landing
  // is compared with.
  w.world.Step();
  ASSERT_NE(movement.hits.get(), nullptr) << "the Bouncer's BounceAudio";
  EXPECT_EQ(movement.hits->GetName(), "HitSounds");
  const size_t silentUntil = capture.frames();

  // Standing at the second tile: the first frame of play lands there.
  w.run.playing = true;
  w.world.Step();
  ASSERT_EQ(movement.CurrentTile(), w.run.tiles[1]);
  auto* manager = Quillon::Audio::AudioManager::Instance();
  ASSERT_NE(manager, nullptr);
  std::vector<engine::AudioSource*> playing;
  for (const auto& source : manager->pool)
    if (source->isPlaying()) playing.push_back(source.get());
  // Must stop on a wrong count, because playing[0] is read below.
  ASSERT_EQ(playing.size(), 1u) << "one hit per landing";
  EXPECT_TRUE(movement.hits->Contains(playing[0]->clip()));
  ASSERT_NE(playing[0]->outputAudioMixerGroup(), nullptr);
  EXPECT_EQ(playing[0]->outputAudioMixerGroup()->GetName(), "Effects");

  // Gives the mixer two more frames in which to put the started hit into the capture.
  w.world.Step(2);
  // The capture counts frames but stores two samples for each, so the silent part is silentUntil ×
  // 2 floats long.
  const std::span<const float> before(capture.samples.data(), silentUntil * 2);
  EXPECT_EQ(engine::audio_test::Rms(before), 0.0f) << "silent before the landing";
  EXPECT_GT(engine::audio_test::Rms(capture.samples, silentUntil), 0.01f) << "the hit is heard";
  EXPECT_TRUE(w.world.logs().Messages(engine::LogLevel::Error).empty());
  // The engine was handed the address of a local that is destroyed before the world, so it has to
  // let go of it here.
  audio.SetCapture(nullptr);
}

}  // namespace
