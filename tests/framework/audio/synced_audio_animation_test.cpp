/*
 * Links a synced track to an animator and a low-pass filter, and checks both directions of use.
 * Starting, looping and stopping the track write the integers State, LoopCount and PlayingCount,
 * while a cut-off set on the link is carried to the filter by the next step.
 */
#include "framework/audio/synced_audio_animation.h"

#include <gtest/gtest.h>

#include "engine/animation/animator_controller.h"
#include "tests/framework/audio/synced_audio_support.h"

namespace Quillon::Audio {
namespace {

using namespace synced_test;

TEST_F(SyncedWorld, TheAnimatorFollowsTheTrackAndItsCutOffsReachTheFilters) {
  auto controller = std::make_shared<engine::AnimatorController>();
  std::string error;
  for (const char* name : {"State", "LoopCount", "PlayingCount"})
    ASSERT_GE(controller->AddParameter(name, engine::AnimatorParameterType::Int, error), 0) << error;
  ASSERT_GE(controller->AddState("Idle", 1, true, error), 0) << error;

  SyncedAudioSource& track = Track(Silence(8 * kRate), 4, 120);
  engine::SceneObject& object = track.gameObject();
  auto& animator = object.AddComponent<engine::Animator>();
  animator.SetController(controller);
  auto& lowPass = object.AddComponent<engine::AudioLowPassFilter>();
  auto& link = object.AddComponent<SyncedAudioAnimation>();

  track.PlayNow();
  EXPECT_EQ(animator.GetInteger("State"), 1) << "Playing";
  // Four chunks in an 8 s clip put a boundary every 2 s, so 4.05 s passes two of them.
  world.StepSeconds(4.05);
  EXPECT_EQ(animator.GetInteger("LoopCount"), 2);
  EXPECT_EQ(animator.GetInteger("PlayingCount"), 1);

  link.lowPassCutoff = 800;
  world.Step();
  EXPECT_FLOAT_EQ(lowPass.cutoffFrequency(), 800);

  // The behaviour is called directly, since the controller has only the plain Idle state and would
  // never enter one that carries it.
  LoopCounterReset reset;
  reset.OnStateEnter(animator, engine::AnimatorStateInfo{});
  EXPECT_EQ(animator.GetInteger("LoopCount"), 0);
  track.StopNow();
  EXPECT_EQ(animator.GetInteger("State"), 0);
}

}  // namespace
}  // namespace Quillon::Audio
