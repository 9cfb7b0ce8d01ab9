// Timers, time-scale controls, the time keeper and the main-thread dispatcher.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"
#include "framework/core/application_manager.h"
#include "framework/timing/dispatcher.h"
#include "framework/timing/game_time.h"
#include "framework/timing/time_scale_control.h"
#include "framework/timing/timer.h"

namespace Quillon::Timing {
namespace {

// Members are built before the constructor body runs, so the headless world h already exists when
// ApplicationManager::Instance() is first asked for.
struct TimingTest : ::testing::Test {
  engine::HeadlessWorld h;
  TimingTest() { ApplicationManager::Instance(); }
};

TEST_F(TimingTest, ACountDownEndsOnceAfterItsGameTimeAndNeverAtTimeScaleZero) {
  Timer timer;
  int ends = 0;
  timer.onEnd.Subscribe([&] { ++ends; });
  timer.ResetTimer();
  timer.StartTimer();
  // No length is set on the timer, so the two steps bracket its default: 9.9 s leaves it running,
  // and 10.1 s in total has ended it.
  h.StepSeconds(9.9);
  EXPECT_EQ(ends, 0);
  h.StepSeconds(0.2);
  EXPECT_EQ(ends, 1);
  // A timer that has ended stays ended until ResetTimer and StartTimer are called again, so
  // another second adds nothing to the count.
  h.StepSeconds(1);
  EXPECT_EQ(ends, 1);

  h.world().time().timeScale = 0;
  timer.ResetTimer();
  timer.StartTimer();
  h.StepSeconds(20);
  EXPECT_EQ(ends, 1);
  timer.PunchTimer(15);  // more than is left: 0, and the end on the next frame
  EXPECT_EQ(timer.TimeValue(), 0);
  // The time scale is still 0 here, so the end after a punch needs a frame but no game time.
  h.Step();
  EXPECT_EQ(ends, 2);
}

TEST_F(TimingTest, WeightedControlsApplyTheHeaviestAndFallBackAsTheyExpire) {
  GameTime keeper;
  // The object is inactive while the fields are filled in, so a control joins the keeper only at
  // SetActive(true), with its weight, scale and time already set.
  auto add = [&](int weight, float scale, float seconds) -> TimeScaleControl& {
    engine::SceneObject& object = h.CreateObject("Control");
    object.SetActive(false);
    auto& control = object.AddComponent<TimeScaleControl>();
    control.timeObject = &keeper;
    control.weight = weight;
    control.scale = scale;
    control.controlTime = seconds;
    return control;
  };
  TimeScaleControl& light = add(1, 0.5f, 4);
  TimeScaleControl& heavy = add(5, 0.1f, 2);
  light.gameObject().SetActive(true);
  heavy.gameObject().SetActive(true);
  EXPECT_FLOAT_EQ(keeper.TimeScale(), 0.1f);
  h.StepSeconds(2.1);  // real time: the heavier one has expired
  EXPECT_FLOAT_EQ(keeper.TimeScale(), 0.5f);
  // About 4.1 s have now passed, beyond the lighter control's 4 s as well. With no control left
  // the scale is back to 1.
  h.StepSeconds(2);
  EXPECT_FLOAT_EQ(keeper.TimeScale(), 1);
}

TEST_F(TimingTest, TheTimeKeepersScaleKeepsThePhysicsStepsPerGameSecond) {
  GameTime keeper;
  GameTime::Initialize();
  keeper.SetTimeScale(0.5f);
  // 0.01 at half scale means a base step of 0.02. Step and scale shrink together, so one game
  // second still holds 50 physics steps.
  EXPECT_FLOAT_EQ(h.world().time().fixedDeltaTime, 0.01f);
  EXPECT_FLOAT_EQ(h.world().time().timeScale, 0.5f);
}

TEST_F(TimingTest, InvokedActionsRunOnceAfterTheirRealTimeUnlessReplacedOrCancelled) {
  h.SetFrameDelta(0.1f);
  // Held by pointer so that the test can destroy the keeper further down while an action is still
  // pending.
  auto keeper = std::make_unique<GameTime>();
  std::vector<std::string> ran;
  keeper->Invoke(
      1, [&] { ran.push_back("first"); }, 1);
  keeper->Invoke(
      1, [&] { ran.push_back("replaced"); }, 2);  // the same action: replaces the record
  // Without an identifier of its own the action gets one from Invoke, and that is the handle
  // CancelInvoke needs.
  const TimedActionId cancelled = keeper->Invoke([&] { ran.push_back("cancelled"); }, 0.5f);
  keeper->Invoke([&] { ran.push_back("paused " + std::to_string(keeper->TimeScale())); }, 1.5f);
  // Four calls leave three records: "replaced" took the place of "first" under identifier 1, next
  // to "cancelled" and "paused".
  EXPECT_EQ(keeper->actions.size(), 3u);
  keeper->CancelInvoke(cancelled);
  keeper->SetTimeScale(0);  // real time goes on
  // 1.45 s is past the times of "first" (1 s) and "cancelled" (0.5 s) and just short of "paused"
  // (1.5 s), so an empty list shows that neither of the first two survived.
  h.StepSeconds(1.45);
  EXPECT_TRUE(ran.empty());
  h.StepSeconds(0.2);
  EXPECT_THAT(ran, ::testing::ElementsAre("paused 0.000000"));
  h.StepSeconds(0.25);
  EXPECT_EQ(ran.size(), 1u);
  // The steps now add up to 2.25 s, past the 2 s of the replacing action. At 1.9 s, after the step
  // before, it had not run.
  h.StepSeconds(0.35);
  EXPECT_THAT(ran, ::testing::ElementsAre("paused 0.000000", "replaced"));
  EXPECT_TRUE(keeper->actions.empty());
  h.StepSeconds(3);
  EXPECT_EQ(ran.size(), 2u);

  // A keeper that goes with actions pending runs none of them.
  keeper->Invoke([&] { ran.push_back("orphan"); }, 0.5f);
  keeper.reset();
  h.StepSeconds(1);
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(TimingTest, AnimatedTimeScaleMovesOverGameTimeAndANewAnimationReplacesTheOld) {
  h.SetFrameDelta(0.1f);
  h.Step();
  GameTime keeper;
  GameTime::Initialize();
  keeper.AnimateTimeScale(0.5f);
  std::vector<float> scales{keeper.TimeScale()};
  // Twelve frames of 0.1 s give 1.2 s of real time, enough for the animation to reach its target
  // and for its routine to finish.
  for (int frame = 0; frame < 12; ++frame) {
    h.Step();
    scales.push_back(keeper.TimeScale());
  }
  // Falling at each step, slower as game time slows, and held at the target.
  for (size_t i = 1; i < scales.size(); ++i) EXPECT_LE(scales[i], scales[i - 1]);
  EXPECT_GT(scales[2], 0.5f);
  EXPECT_FLOAT_EQ(scales.back(), 0.5f);
  EXPECT_FLOAT_EQ(h.world().time().fixedDeltaTime, GameTime::DefaultDeltaTime() * 0.5f);
  EXPECT_FALSE(keeper.timescaleRoutine.IsRunning());

  keeper.AnimateTimeScale(0.1f);
  h.Step(2);
  // The fall towards 0.1 is only two frames old here. If it kept running beside the new animation,
  // the two would pull the scale in opposite directions and it might not settle at 1.
  keeper.AnimateTimeScale(1);
  h.Step(20);
  EXPECT_FLOAT_EQ(keeper.TimeScale(), 1);

  keeper.scaleChangeDelay = 0;  // no delay: at once
  keeper.AnimateTimeScale(0.25f);
  EXPECT_FLOAT_EQ(keeper.TimeScale(), 0.25f);
}

TEST_F(TimingTest, WorkerThreadsReachTheMainThreadThroughTheDispatcher) {
  std::shared_ptr<DispatchQueue> queue = Dispatcher::Queue();
  std::atomic<bool> ran{false};
  // The main thread must not wait for the queue, since the drain happens in h.Step() on this same
  // thread and the wait would never end.
  queue->Invoke([&] { ran = true; });  // on the main thread: at once
  EXPECT_TRUE(ran);

  int onMain = 0;
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    // Adds 1 when run on the main thread and 100 otherwise, so the final value tells both where
    // the action ran and that it ran once. The plain int is read only after join.
    queue->Invoke([&] { onMain += queue->IsMainThread() ? 1 : 100; });
    returned = true;
  });
  while (queue->Pending() == 0) std::this_thread::yield();
  // The action is pending and nothing drains the queue before the Step below, so the worker must
  // still be blocked inside Invoke.
  EXPECT_FALSE(returned);
  h.Step();  // the drain runs it and releases the worker
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(onMain, 1);
}

TEST(Dispatcher, ABlockedCallerIsReleasedWithAnErrorWhenTheWorldGoes) {
  // The shared pointer and the thread are declared outside the inner block, so both outlive the
  // world whose destruction the test is about.
  std::shared_ptr<DispatchQueue> queue;
  std::atomic<bool> gone{false};
  std::thread worker;
  {
    engine::HeadlessWorld h;
    queue = Dispatcher::Queue();
    worker = std::thread([&] {
      try {
        queue->Invoke([] {});
      } catch (const DispatcherGoneError&) {
        gone = true;
      }
    });
    while (queue->Pending() == 0) std::this_thread::yield();
  }
  // Joining proves that the worker was released, as a caller left waiting would hang here. It also
  // makes sure the thread is finished before its object is destroyed.
  worker.join();
  EXPECT_TRUE(gone);
  // The queue object still exists through the shared pointer, but it refuses new calls with the
  // same error instead of waiting for a drain that will not come.
  EXPECT_THROW(queue->Invoke([] {}), DispatcherGoneError);
}

}  // namespace
}  // namespace Quillon::Timing
