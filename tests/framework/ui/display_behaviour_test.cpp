/*
 * Checks how a DisplayBehaviour shows and hides its object, by switching it on and off or by
 * driving an animator, and how its delayed actions give way to later calls. Tests set the panel's
 * options and mostly step one frame first, because a panel hides itself at its first frame unless
 * hideOnAwake is off. They then call Show or Hide, let time pass, and read the object's active
 * state, the animator's parameters or the canvas group. Tests with an animator add it before that
 * first frame.
 */
#include "framework/ui/display_behaviour.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/canvas_group.h"
#include "framework/core/application_manager.h"

namespace Quillon {
namespace {

// The order of the members matters: the world is built first, then the object in it, then the
// panel on that object. The last two are references to things created through h.
struct PanelTest : ::testing::Test {
  engine::HeadlessWorld h;
  engine::SceneObject& object = h.CreateObject("Panel");
  DisplayBehaviour& panel = object.AddComponent<DisplayBehaviour>();

  PanelTest() { ApplicationManager::Instance(); }

  // An animator whose controller has the panel's flag and triggers.
  engine::Animator& AddAnimator() {
    // The controller is shared with the animator. "Showing", "Show" and "Hide" are what the panel
    // drives, while "Open" is an extra flag for the calls that take a parameter name.
    auto controller = std::make_shared<engine::AnimatorController>();
    std::string error;
    controller->AddParameter("Showing", engine::AnimatorParameterType::Bool, error);
    controller->AddParameter("Show", engine::AnimatorParameterType::Trigger, error);
    controller->AddParameter("Hide", engine::AnimatorParameterType::Trigger, error);
    controller->AddParameter("Open", engine::AnimatorParameterType::Bool, error);
    controller->AddState("Idle", 1, true, error);
    auto& animator = object.AddComponent<engine::Animator>();
    animator.SetController(controller);
    return animator;
  }
};

TEST_F(PanelTest, APanelHidesAtItsFirstFrameUnlessHideOnAwakeIsOff) {
  h.Step();
  EXPECT_FALSE(object.activeSelf());

  engine::SceneObject& other = h.CreateObject("Visible");
  // Must be off before the panel's first frame, since that is when the hiding takes place.
  other.AddComponent<DisplayBehaviour>().hideOnAwake = false;
  h.Step();
  EXPECT_TRUE(other.activeSelf());
}

TEST_F(PanelTest, WithoutAnimatorShowActivatesAndHideLeavesItVisible) {
  h.Step();
  panel.Show();
  EXPECT_TRUE(object.activeSelf());
  // Without an animator or autoDeactivate, Hide leaves the object active, even after a frame.
  // HideIfActive switches it off at once.
  panel.Hide();
  h.Step();
  EXPECT_TRUE(object.activeSelf());
  panel.HideIfActive();
  EXPECT_FALSE(object.activeSelf());
}

TEST_F(PanelTest, AnimatedPanelsDriveTheFlagOrTheTriggersAndTheGroup) {
  engine::Animator& animator = AddAnimator();
  auto& group = object.AddComponent<engine::CanvasGroup>();
  h.Step();
  panel.Show();
  // SHOWING_ID and the name "Showing" lead to the same flag: it is read by identifier here and by
  // name below.
  EXPECT_TRUE(animator.GetBool(DisplayBehaviour::SHOWING_ID));
  EXPECT_TRUE(group.interactable);
  panel.Hide();
  EXPECT_FALSE(animator.GetBool("Showing"));
  EXPECT_FALSE(group.interactable);
  panel.SetBoolTrue("Open");
  EXPECT_TRUE(animator.GetBool("Open"));
  panel.ToggleBool("Open");
  EXPECT_FALSE(animator.GetBool("Open"));
  // A double negative: not showing = false sets the flag to true.
  panel.SetNotShowing(false);
  EXPECT_TRUE(animator.GetBool("Showing"));

  panel.showWithAnimation = false;  // the animator is left alone
  // This call would normally clear the flag. That it stays true shows that the panel no longer
  // touches the animator.
  panel.SetShowing(false);
  EXPECT_TRUE(animator.GetBool("Showing"));
}

TEST_F(PanelTest, AHideWithinTheShowDurationCancelsTheAutomaticHide) {
  engine::Animator& animator = AddAnimator();
  panel.autoHide = true;
  panel.showDuration = 1;
  h.Step();
  panel.Show();
  h.StepSeconds(0.5);
  EXPECT_TRUE(animator.GetBool("Showing"));
  panel.Hide();
  panel.showWithTriggers = true;  // an automatic hide would now fire the trigger
  // Two seconds, plus the half second before, go well past the show duration of 1 s, so an
  // automatic hide still pending would have come by now.
  h.StepSeconds(2);
  EXPECT_TRUE(object.activeSelf());
  EXPECT_FALSE(animator.GetBool("Showing"));

  // Left alone, the automatic hide comes after the show duration.
  panel.showWithTriggers = false;
  panel.Show();
  // 0.9 s and then 1.1 s after the second Show bracket the duration, which counts from that Show
  // and not from the first one.
  h.StepSeconds(0.9);
  EXPECT_TRUE(animator.GetBool("Showing"));
  h.StepSeconds(0.2);
  EXPECT_FALSE(animator.GetBool("Showing"));
}

TEST_F(PanelTest, AShowWithinTheDeactivateDelayKeepsTheObjectActive) {
  panel.autoDeactivate = true;
  h.Step();
  panel.Show();
  panel.Hide();
  h.StepSeconds(0.25);
  panel.Show();
  // Long enough for the first Hide's deactivation to strike if the second Show had not cancelled
  // it: the last step shows that 0.6 s is enough for the default delay.
  h.StepSeconds(1);
  EXPECT_TRUE(object.activeSelf());
  panel.Hide();
  h.StepSeconds(0.6);
  EXPECT_FALSE(object.activeSelf());
}

TEST_F(PanelTest, RealTimeWaitsGoOnWhileTheGameIsPaused) {
  panel.realtimeWaits = true;
  h.Step();
  h.world().time().timeScale = 0;
  // The panel has been inactive since its first frame, so the wait must run on although its object
  // is switched off.
  panel.ShowAfterSeconds(3);
  h.StepSeconds(2.9);
  EXPECT_FALSE(object.activeSelf());
  h.StepSeconds(0.2);
  EXPECT_TRUE(object.activeSelf());

  // In game time the same wait never ends while paused.
  panel.realtimeWaits = false;
  // The panel is visible after the first half, so it is hidden again to make the second wait start
  // from the same state.
  panel.HideIfActive();
  panel.ShowAfterSeconds(1);
  h.StepSeconds(5);
  EXPECT_FALSE(object.activeSelf());
}

TEST_F(PanelTest, AShowBeforeTheFirstFrameIsNotUndoneByHideOnAwake) {
  engine::SceneObject& hidden = h.CreateObject("Hidden");
  // Inactive before the component is added, so the panel has not yet had its first frame when Show
  // is called. hideOnAwake is on by default and would otherwise hide it in the Step below.
  hidden.SetActive(false);
  auto& later = hidden.AddComponent<DisplayBehaviour>();
  later.Show();  // wakes it; its first frame follows
  h.Step();
  EXPECT_TRUE(hidden.activeSelf());
}

}  // namespace
}  // namespace Quillon
