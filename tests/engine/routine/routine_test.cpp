/*
 * Routines are coroutines started on a component and resumed by the world as frames are stepped.
 * The tests drive a headless world with a fixed frame time, so the frame in which a wait ends can
 * be worked out exactly. They cover each kind of wait, the phase of the frame it resumes in, what
 * stops a routine, and callbacks delayed with Invoke. Progress is seen through counters, flags and
 * logs that the coroutine bodies write to by reference or pointer, so these must outlive the
 * routines.
 */
#include "engine/routine/routine.h"

#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"

namespace engine {
namespace {

class Host : public ComponentOf<Host> {};

// Stores the number of the frame in which the wait ended; if it never ends, frameDone keeps its
// old value.
Routine WaitThenMark(float seconds, bool realtime, uint64_t* frameDone) {
  if (realtime) co_await WaitForSecondsRealtime{seconds};
  else co_await WaitForSeconds{seconds};
  *frameDone = Time::FrameCount();
}

struct WaitCase {
  float timeScale;
  bool realtime;
  int expectedFrame;  // frame count of the frame in which the wait ends; -1: never within 100 frames
};

class RoutineWaits : public ::testing::TestWithParam<WaitCase> {};

// At 0.1 s per frame, half a second of real time is five frames later;
// game time runs at the scale, and not at all at scale 0.
TEST_P(RoutineWaits, GameTimeFollowsTheScaleRealTimeDoesNot) {
  const WaitCase c = GetParam();
  HeadlessWorld h(0.1f);
  Host& host = h.CreateObject("Host").AddComponent<Host>();
  Time::SetTimeScale(c.timeScale);
  h.Step();  // frame 1: game time 0.1 s (0.05 s at half speed)
  uint64_t done = 0;
  // The wait begins after frame 1, so the frames it needs are counted from there.
  RoutineRef r = host.StartRoutine(WaitThenMark(0.5f, c.realtime, &done));
  EXPECT_TRUE(r.IsRunning());
  h.Step(100);
  if (c.expectedFrame < 0) {
    EXPECT_TRUE(r.IsRunning());
  } else {
    EXPECT_FALSE(r.IsRunning());
    EXPECT_EQ(done, static_cast<uint64_t>(c.expectedFrame));
  }
}

// Frame 1 plus 0.5 / 0.1 = 5 frames gives 6. At half speed each frame adds 0.05 s of game time, so
// 10 frames are needed and the wait ends in frame 11.
INSTANTIATE_TEST_SUITE_P(Scales, RoutineWaits,
                         ::testing::Values(WaitCase{1.0f, false, 6}, WaitCase{0.5f, false, 11},
                                           WaitCase{0.0f, false, -1}, WaitCase{1.0f, true, 6},
                                           WaitCase{0.5f, true, 6}, WaitCase{0.0f, true, 6}));

TEST(Routines, EveryWaitKindResumesInItsPhase) {
  HeadlessWorld h(0.02f);
  Host& host = h.CreateObject("Host").AddComponent<Host>();
  std::vector<std::string> log;
  int hits = 0;
  // These two hooks mark the physics and render phases, so the log shows where in the frame each
  // resume falls.
  h->onRender.Subscribe([&] { log.push_back("render"); });
  h->onPhysicsStep.Subscribe([&] { log.push_back("physics"); });
  // A coroutine lambda's captures live in the lambda object, not in the coroutine's frame, so both
  // lambdas are named locals that outlast the routine.
  auto child = [&]() -> Routine {
    log.push_back("child");
    co_await NextFrame{};
    log.push_back("child done");
  };
  auto routine = [&]() -> Routine {
    log.push_back("start");
    co_await NextFrame{};
    log.push_back("next frame");
    co_await WaitForEndOfFrame{};
    log.push_back("end of frame");
    co_await WaitForFixedUpdate{};
    log.push_back("fixed");
    co_await WaitUntil([&] { return hits >= 2; });
    log.push_back("until");
    co_await WaitWhile([&] { return hits < 3; });
    log.push_back("while");
    co_await child();
    log.push_back("after child");
  };
  // One frame runs before the routine starts, and its entries are dropped.
  h.Step();
  log.clear();
  RoutineRef r = host.StartRoutine(routine());
  // StartRoutine runs the body at once, up to its first wait.
  EXPECT_EQ(log, std::vector<std::string>{"start"});
  h.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"start", "physics", "next frame", "render", "end of frame"}));
  log.clear();
  h.Step();
  // The routine resumes after physics, then stays in WaitUntil because hits is still 0.
  EXPECT_EQ(log, (std::vector<std::string>{"physics", "fixed", "render"}));
  log.clear();
  // With 2 the WaitUntil ends, but WaitWhile still holds; 3 releases it in the next frame. The
  // child then starts in that same frame, and its parent continues in the frame in which the child
  // finishes.
  hits = 2;
  h.Step();
  hits = 3;
  h.Step();
  h.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"physics", "until", "render", "physics", "while", "child",
                                           "render", "physics", "child done", "after child", "render"}));
  EXPECT_FALSE(r.IsRunning());
  EXPECT_EQ(h->routines().RunningCount(), 0u);
}

TEST(Routines, StopOnDeactivationDestroyAndRequest) {
  HeadlessWorld h;
  SceneObject& o = h.CreateObject("Host");
  Host& host = o.AddComponent<Host>();
  int ticks = 0;
  auto forever = [&]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  };
  RoutineRef a = host.StartRoutine(forever());
  RoutineRef b = host.StartRoutine(forever());
  h.Step(2);
  // Both bodies tick once on starting and once in each of 2 frames: 2 + 2 * 2 = 6.
  EXPECT_EQ(ticks, 6);
  host.StopRoutine(a);
  h.Step();
  EXPECT_EQ(ticks, 7);
  host.SetEnabled(false);  // disabling the host does not stop its routines
  h.Step();
  EXPECT_EQ(ticks, 8);
  o.SetActive(false);
  EXPECT_FALSE(b.IsRunning());
  // Starting on an inactive object logs a message and returns a reference that is not running.
  EXPECT_FALSE(host.StartRoutine(forever()).IsRunning());
  EXPECT_TRUE(h.logs().Contains("Routine couldn't be started because the object 'Host' is inactive!"));
  o.SetActive(true);
  host.SetEnabled(true);
  RoutineRef c = host.StartRoutine(forever());
  h->objects().Destroy(o);
  // Destroy is deferred, so a frame must pass before the routine is gone.
  h.Step();
  EXPECT_FALSE(c.IsRunning());
  EXPECT_EQ(h->routines().RunningCount(), 0u);
}

TEST(Routines, RoutineStoppingItselfAndAwaitingAStartedOne) {
  HeadlessWorld h;
  Host& host = h.CreateObject("Host").AddComponent<Host>();
  RoutineRef self;
  bool after = false;
  auto stopper = [&]() -> Routine {
    co_await NextFrame{};
    // self is assigned only once StartRoutine has returned, so the body waits a frame before using
    // it. After the stop the body runs on to its next wait and is never resumed, which leaves
    // after false.
    host.StopRoutine(self);
    co_await NextFrame{};
    after = true;
  };
  self = host.StartRoutine(stopper());
  auto slow = []() -> Routine { co_await WaitForSeconds{0.1f}; };
  RoutineRef slowRef = host.StartRoutine(slow());
  bool waited = false;
  auto waiter = [&]() -> Routine {
    // Waits for a routine that was started separately and is already running.
    co_await slowRef;
    waited = true;
  };
  host.StartRoutine(waiter());
  h.StepSeconds(0.2);
  EXPECT_FALSE(after);
  EXPECT_TRUE(waited);
  EXPECT_EQ(h->routines().RunningCount(), 0u);
}

TEST(Invoke, RunsAfterGameSecondsRepeatsAndCancels) {
  HeadlessWorld h(0.1f);
  Host& host = h.CreateObject("Host").AddComponent<Host>();
  int once = 0, repeated = 0;
  host.Invoke([&] { ++once; }, 0.3f);
  uint64_t rep = host.InvokeRepeating([&] { ++repeated; }, 0.1f, 0.2f);
  h.Step(2);
  EXPECT_EQ(once, 0);
  // 0.3 s is reached in the third frame of 0.1 s.
  h.Step(1);
  EXPECT_EQ(once, 1);
  h.Step(4);  // due at 0.1, 0.3, 0.5, 0.7
  EXPECT_EQ(repeated, 4);
  // The single call has already run, so the repeating one is what is still pending.
  EXPECT_TRUE(host.IsInvoking());
  host.CancelInvoke(rep);
  // These 5 frames would have held the calls due at 0.9 and 1.1.
  h.Step(5);
  EXPECT_EQ(repeated, 4);
  EXPECT_FALSE(host.IsInvoking());
  // Due in the first of the 3 frames below, had its component not been destroyed before then.
  host.Invoke([&] { ++once; }, 0.1f);
  h->objects().DestroyImmediate(host);
  h.Step(3);
  EXPECT_EQ(once, 1);
}

}  // namespace
}  // namespace engine
