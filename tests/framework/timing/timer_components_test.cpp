// The count-up timer and the components that wait on, show or follow a
// timer: TimerEvent, TimedObject, TimerDisplay and TimerSliderDisplay.
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/reflect/type_builder.h"
#include "engine/testing/headless_world.h"
#include "engine/time/time.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "framework/core/application_manager.h"
#include "framework/timing/timed_object.h"
#include "framework/timing/timer.h"
#include "framework/timing/timer_displays.h"
#include "framework/timing/timer_event.h"

// The target of the timer components' reactions.
struct TimerProbe : engine::ComponentOf<TimerProbe> {
  // Counts plain reactions and records, in order, the flags passed to it, so a test can check how
  // often and with what value a component reacted.
  int hits = 0;
  std::vector<bool> availability;
  void Hit() { ++hits; }
  void Available(bool ended) { availability.push_back(ended); }
};
// Reactions name their operation by a string, so "Hit" and "Available" have to be registered here
// before a reaction list can find them.
REFLECT_TYPE(TimerProbe, engine::Component) {
  type.Operation<&TimerProbe::Hit>("Hit");
  type.Operation<&TimerProbe::Available>("Available");
}

namespace Quillon::Timing {
namespace {
using ::testing::ElementsAre;

// Frames of 0.1 s, one already run (so a routine's first step sees that delta).
struct TimerComponentsTest : ::testing::Test {
  engine::HeadlessWorld h{0.1f};
  // Must follow the world in declaration order, as the probe is created in it.
  TimerProbe& probe = h.CreateObject("Probe").AddComponent<TimerProbe>();
  TimerComponentsTest() {
    ApplicationManager::Instance();
    h.Step();
  }
  // Slows, stops or restores game time for the frames that follow. It tells waits in game time
  // from waits in real time.
  void SetTimeScale(float scale) { h.world().time().timeScale = scale; }
  // Builds the smallest controller that serves here: one parameter for the component to set, and
  // one idle state.
  std::shared_ptr<engine::AnimatorController> Controller(const char* parameter,
                                                         engine::AnimatorParameterType type) {
    auto controller = std::make_shared<engine::AnimatorController>();
    std::string error;
    controller->AddParameter(parameter, type, error);
    controller->AddState("Idle", 1, true, error);
    return controller;
  }
};

TEST_F(TimerComponentsTest, AStopwatchCountsGameTimeOnlyWhileTiming) {
  Stopwatch watch;
  watch.StartTimer();
  EXPECT_FLOAT_EQ(watch.TimeValue(), 0.1f);  // the first step counts too
  // Nine more frames make 0.1 + 9 * 0.1 = 1.0. At half speed the next ten add only 0.05 each,
  // which gives 1.5.
  h.Step(9);
  EXPECT_NEAR(watch.TimeValue(), 1.0f, 1e-4f);
  SetTimeScale(0.5f);
  h.Step(10);
  EXPECT_NEAR(watch.TimeValue(), 1.5f, 1e-4f);
  watch.PauseTimer();
  EXPECT_FALSE(watch.timing);
  h.Step(10);
  EXPECT_NEAR(watch.TimeValue(), 1.5f, 1e-4f);
  // On a count-up timer a punch adds time, and it does so while the watch is paused.
  watch.PunchTimer(2);
  EXPECT_NEAR(watch.TimeValue(), 3.5f, 1e-4f);
  watch.StopTimer();
  h.Step(5);
  EXPECT_EQ(watch.TimeValue(), 0);
  // Frames are still 0.05 s long here. The two starts count one frame each and ten more follow:
  // 0.05 + 0.05 + 10 * 0.05 = 0.6. If the first count went on beside the second, the result would
  // be 1.1.
  watch.StartTimer();
  watch.StartTimer();  // a restart replaces the count (each start's first step counts)
  h.Step(10);
  EXPECT_NEAR(watch.TimeValue(), 0.6f, 1e-4f);
}

TEST_F(TimerComponentsTest, ATimerEventWaitsItsGameTimePausesAndStops) {
  engine::SceneObject& object = h.CreateObject("Gift");
  object.SetActive(false);
  auto& wait = object.AddComponent<TimerEvent>();
  wait.startOnEnable = true;
  wait.onComplete.Add(probe, "Hit");
  object.SetActive(true);  // starts the one-second wait
  EXPECT_TRUE(wait.running);
  // Four frames leave 0.6 of the one-second wait.
  h.Step(4);
  EXPECT_NEAR(wait.TimeValue(), 0.6f, 1e-4f);
  EXPECT_EQ(probe.hits, 0);
  wait.PauseTimer();
  // A full second passes while paused. The value runs down to 0 and stops there, but the reaction
  // must not follow from it: the shown value and the wait that leads to the reaction are separate.
  h.Step(10);  // not counted, but the value goes on falling
  EXPECT_EQ(probe.hits, 0);
  EXPECT_EQ(wait.TimeValue(), 0);

  wait.StartTimer();  // a new wait of the whole delay
  // Eight frames are 0.8 s, too few for the whole delay, so nothing of the paused wait was carried
  // over. Three more take it past one second.
  h.Step(8);
  EXPECT_EQ(probe.hits, 0);
  h.Step(3);
  EXPECT_EQ(probe.hits, 1);
  EXPECT_FALSE(wait.running);
  h.Step(20);
  EXPECT_EQ(probe.hits, 1);

  // Replaces the delay and starts the wait in one call. With game time stopped, thirty frames
  // bring it no nearer; once time runs again, six frames cover the 0.5 s.
  wait.InvokeAfter(0.5f);
  EXPECT_FLOAT_EQ(wait.delay, 0.5f);
  SetTimeScale(0);
  h.Step(30);
  EXPECT_EQ(probe.hits, 1);
  SetTimeScale(1);
  h.Step(6);
  EXPECT_EQ(probe.hits, 2);

  wait.InvokeAfter(1);
  h.Step(2);
  // Stopped after 0.2 s. The twenty frames that follow would have completed the wait if it were
  // still alive.
  wait.StopTimer();
  h.Step(20);
  EXPECT_EQ(probe.hits, 2);
  EXPECT_FALSE(wait.running);
}

TEST_F(TimerComponentsTest, ATimedObjectFollowsItsTimerWindowAnimatorAndReactions) {
  Timer gift;
  gift.timeValue = 2.5f;
  engine::SceneObject& object = h.CreateObject("GiftButton");
  object.SetActive(false);
  auto& animator = object.AddComponent<engine::Animator>();
  animator.SetController(Controller(TimedObject::ANIMATOR_KEY, engine::AnimatorParameterType::Bool));
  auto& timed = object.AddComponent<TimedObject>();
  // Timer, loop flag and animation flag are set while the object is off, since enabling it already
  // makes the first check.
  timed.timerObject = &gift;
  timed.loopCheckTimer = true;
  timed.animate = true;
  timed.OnAvailbility.AddPassed(probe, "Available", engine::ValueKind::Bool);
  object.SetActive(true);
  gift.StartTimer();
  // Checks fall at about 0, 1, 2 and 3 s, and the timer of 2.5 s runs out between the last two.
  // That gives three times false and then true, and the animator's flag is set with it.
  h.Step(35);  // checks at enabling and every second after
  EXPECT_THAT(probe.availability, ElementsAre(false, false, false, true));
  EXPECT_TRUE(timed.timerEnd);
  EXPECT_TRUE(animator.GetBool(TimedObject::ANIMATOR_KEY));
  EXPECT_TRUE(object.activeSelf());

  // Outside its window the object is switched off at once.
  struct Case {
    float value;
    bool active;
  };
  // Both ends of the window belong to it: 0 and 600 keep the object on, 600.5 and -1 switch it
  // off.
  const Case cases[] = {{0, true}, {5, true}, {600, true}, {600.5f, false}, {-1, false}};
  timed.timeActiveRange = {0, 600};
  // Without the repeated check, the outcome depends on the calls made in the loop.
  timed.loopCheckTimer = false;
  for (const Case& c : cases) {
    gift.PauseTimer();
    gift.timeValue = c.value;
    // The case before may have switched the object off, so it is put back on before each check.
    object.SetActive(true);
    timed.CheckTimer();
    EXPECT_EQ(object.activeSelf(), c.active) << c.value;
  }

  // A reference without a timer is reported and leaves the component idle.
  engine::SceneObject& plain = h.CreateObject("Plain");
  timed.SetTimerObject(&plain);
  EXPECT_EQ(timed.timer, nullptr);
  EXPECT_EQ(h.logs().Count("Cannot convertPlain to ITimer"), 1u);
  // With no timer set, the check has to return without using one.
  timed.CheckTimer();
}

TEST_F(TimerComponentsTest, TimerDisplaysShowTheValueAsADurationAFillAndASlider) {
  Timer countdown;
  countdown.timeValue = 75.5f;
  engine::SceneObject& object = h.CreateObject("Clock");
  object.AddComponent<engine::Text>();
  auto& animator = object.AddComponent<engine::Animator>();
  animator.SetController(Controller("Time", engine::AnimatorParameterType::Float));
  auto& display = object.AddComponent<TimerDisplay>();
  // The text display looks at its timer in each frame, so value and format can be changed between
  // steps without telling it.
  display.timer = &countdown;
  display.setAnimatorValue = true;
  engine::SceneObject& bar = h.CreateObject("Bar");
  bar.SetActive(false);  // fields first, as content sets them
  auto& image = bar.AddComponent<engine::Image>();
  auto& slider = bar.AddComponent<engine::Slider>();
  auto& fill = bar.AddComponent<TimerSliderDisplay>();
  fill.timerObject = &countdown;
  fill.maxTime = 4000;
  bar.SetActive(true);

  struct Case {
    float value;
    const char* format;
    const char* text;
  };
  // The text drops fractions instead of rounding, so 75.5 s reads 01:15, while the animator gets
  // the full 75.5. The bars show the share of maxTime, here 75.5 / 4000 = 0.018875. The backslash
  // marks the colon as literal text in the format.
  const Case cases[] = {
      {75.5f, "mm\\:ss", "01:15"},
      {3599, "hh\\:mm\\:ss", "00:59:59"},
      {0, "mm\\:ss", "00:00"},
  };
  for (const Case& c : cases) {
    countdown.timeValue = c.value;
    display.format = c.format;
    h.Step();
    EXPECT_EQ(display.Text(), c.text) << c.value;
    EXPECT_FLOAT_EQ(animator.GetFloat("Time"), c.value);
    EXPECT_FLOAT_EQ(image.fillAmount(), c.value / 4000);
    EXPECT_FLOAT_EQ(slider.value(), c.value / 4000);
  }

  // The timer going away leaves the displays as they were.
  countdown.timeValue = 10;
  h.Step();
  engine::SceneObject& gone = h.CreateObject("Gone");
  auto& goneTimer = gone.AddComponent<TimerEvent>();
  // Both displays are moved to a timer that is destroyed before the next frame. They must notice
  // that it is gone and keep the last values shown, 10 s and 10 / 4000.
  display.SetTimer(&goneTimer);
  fill.SetTimerObject(&goneTimer);
  h.objects().DestroyImmediate(gone);
  h.Step();
  EXPECT_EQ(display.Text(), "00:10");
  EXPECT_FLOAT_EQ(slider.value(), 10.0f / 4000);
}

}  // namespace
}  // namespace Quillon::Timing
