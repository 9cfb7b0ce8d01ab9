// StateAudio authored with its clip in a controller asset: entering the
// state plays the clip through the audio manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller_asset.h"
#include "engine/content/content_library.h"
#include "framework/audio/audio_manager.h"
#include "support/content_errors.h"
#include "tests/framework/audio/synced_audio_support.h"

namespace Quillon::Audio {
namespace {
using ::testing::IsEmpty;
using namespace synced_test;

class StateAudioContent : public SyncedWorld {};

// Follows an authored reference from the JSON text to the sound that is heard: the library
// resolves the clip by name, the animator enters the state, and the behaviour asks the manager to
// play.
TEST_F(StateAudioContent, EnteringAStateWithAnAuthoredClipPlaysIt) {
  engine::SceneObject& holder = world.CreateObject("Audio");
  holder.SetActive(false);
  auto& setting = holder.AddComponent<engine::AudioSource>();
  setting.SetPlayOnAwake(false);
  auto& manager = holder.AddComponent<AudioManager>();
  manager.defaultSetting = &setting;
  holder.SetActive(true);

  engine::AssetRegistry assets;
  // The clip must be registered as Beep before the load, because the asset reference in the JSON
  // names it.
  auto& beep = static_cast<engine::AudioClip&>(
      assets.Add(engine::AudioClip::Create("Beep", 1, kRate, std::vector<float>(kRate / 2, 0.1f))));
  engine::ContentLibrary library{world.world(), assets};
  ASSERT_THAT(test_support::ErrorTexts(library.Load({{"door.json", R"({
    "kind": "asset", "type": "AnimatorControllerAsset", "name": "Door", "fields": {
      "states": [{"name": "Shut", "loop": true},
                 {"name": "Open", "behaviours": [{"type": "StateAudio", "clip": {"asset": "Beep"}}]}]}})"}})),
              IsEmpty());

  engine::Animator& door = world.CreateObject("Door").AddComponent<engine::Animator>();
  door.SetControllerAsset(assets.Find<engine::AnimatorControllerAsset>("Door"));
  // The door rests in Shut, the first state listed, which has no behaviours, so nothing plays yet.
  world.Step();
  EXPECT_FALSE(manager.IsPlaying(&beep));
  door.Play("Open");
  // No step lies between Play and this check: entering the state starts the clip at once. Sound
  // reaches the capture only when later steps render it.
  EXPECT_TRUE(manager.IsPlaying(&beep));
  world.Step(3);
  EXPECT_GE(capture.FirstSound(), 0) << "the clip is heard";
}

}  // namespace
}  // namespace Quillon::Audio
