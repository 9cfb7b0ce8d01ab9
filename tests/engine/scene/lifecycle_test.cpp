#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/routine/routine.h"
#include "engine/scene/recorder.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Journal;
using testing::Recorder;

class Lifecycle : public ::testing::Test {
 protected:
  Journal journal;         // outlives the world, whose teardown records too
  HeadlessWorld h{0.02f};  // one fixed step per frame
};

TEST_F(Lifecycle, FirstFramesRunInDocumentedOrder) {
  SceneObject& o = h.CreateObject("A");
  o.AddComponent<Recorder>(&journal);
  EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable"));
  journal.clear();
  h.Step(2);
  EXPECT_THAT(journal, ElementsAre("A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate",  //
                                   "A.FixedUpdate", "A.Update", "A.LateUpdate"));
}

TEST_F(Lifecycle, InactiveObjectDefersAwakeToFirstActivation) {
  SceneObject& parent = h.CreateObject("P");
  SceneObject& child = h.CreateObject("C");
  child.SetParent(&parent);
  parent.SetActive(false);
  child.AddComponent<Recorder>(&journal);
  h.Step();
  EXPECT_THAT(journal, IsEmpty());
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());

  parent.SetActive(true);
  EXPECT_THAT(journal, ElementsAre("C.Awake", "C.OnEnable"));
  parent.SetActive(false);
  parent.SetActive(true);
  h.Step();
  EXPECT_THAT(journal, ElementsAre("C.Awake", "C.OnEnable", "C.OnDisable", "C.OnEnable", "C.Start",
                                   "C.FixedUpdate", "C.Update", "C.LateUpdate"));
}

TEST_F(Lifecycle, EnableFlagDrivesEnableDisableAndUpdates) {
  SceneObject& o = h.CreateObject("A");
  Recorder& r = o.AddComponent<Recorder>(&journal);
  r.SetEnabled(false);
  h.Step();  // disabled before Start: Start waits for the next enable
  r.SetEnabled(true);
  h.Step();
  EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable", "A.OnEnable", "A.Start",
                                   "A.FixedUpdate", "A.Update", "A.LateUpdate"));
  EXPECT_TRUE(r.isActiveAndEnabled());
}

// Enabled and disabled by their flags alone, in one per-frame list only (one
// for each list), and hosting a routine: each follows its object as it is
// hidden and shown, by the tree walk and by the walk of an activation plan
// alike.
class Quiet : public ComponentOf<Quiet> {};
class Counting : public ComponentOf<Counting> {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};
// One per-frame hook each, in the other two lists.
class CountingFixed : public ComponentOf<CountingFixed> {
 public:
  int updates = 0;
  void FixedUpdate() override { ++updates; }
};
class CountingLate : public ComponentOf<CountingLate> {
 public:
  int updates = 0;
  void LateUpdate() override { ++updates; }
};

Routine CountFrames(int& frames) {
  for (;;) {
    ++frames;
    co_await NextFrame{};
  }
}

TEST_F(Lifecycle, ComponentsWithoutCallbacksFollowTheirObject) {
  for (const bool keepPlan : {false, true}) {
    SCOPED_TRACE(keepPlan ? "activation plan" : "tree walk");
    SceneObject& root = h.CreateObject("R");
    SceneObject& child = h.CreateObject("C");
    child.SetParent(&root, false);
    Quiet& quiet = child.AddComponent<Quiet>();
    Quiet& off = child.AddComponent<Quiet>();
    off.SetEnabled(false);
    Counting& counting = child.AddComponent<Counting>();
    CountingFixed& fixed = child.AddComponent<CountingFixed>();
    CountingLate& late = root.AddComponent<CountingLate>();
    Quiet& host = root.AddComponent<Quiet>();
    int frames = 0;
    host.StartRoutine(CountFrames(frames));
    if (keepPlan) h->lifecycle().KeepActivationPlan(root);
    h.Step();

    root.SetActive(false);
    EXPECT_FALSE(quiet.isActiveAndEnabled());
    EXPECT_FALSE(counting.isActiveAndEnabled());
    EXPECT_FALSE(host.isActiveAndEnabled());
    const int updates = counting.updates;
    const int fixedUpdates = fixed.updates;
    const int lateUpdates = late.updates;
    const int framesSeen = frames;
    h.Step(2);
    EXPECT_EQ(counting.updates, updates);  // out of the lists while hidden
    EXPECT_EQ(fixed.updates, fixedUpdates);
    EXPECT_EQ(late.updates, lateUpdates);
    EXPECT_EQ(frames, framesSeen);  // the routine stopped

    root.SetActive(true);
    EXPECT_TRUE(quiet.isActiveAndEnabled());
    EXPECT_FALSE(off.isActiveAndEnabled());
    EXPECT_TRUE(host.isActiveAndEnabled());
    h.Step();
    EXPECT_EQ(counting.updates, updates + 1);
    EXPECT_GT(fixed.updates, fixedUpdates);
    EXPECT_EQ(late.updates, lateUpdates + 1);
    EXPECT_EQ(frames, framesSeen);  // stopped routines stay stopped
    off.SetEnabled(true);
    EXPECT_TRUE(off.isActiveAndEnabled());
    h.objects().DestroyImmediate(root);
  }
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdate) {
  SceneObject& o = h.CreateObject("A");
  Recorder& r = o.AddComponent<Recorder>();
  r.onUpdate = [&](Recorder& self) {
    if (self.gameObject().componentCount() == 1) self.gameObject().AddComponent<Recorder>(&journal);
  };
  h.Step();
  EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable"));
  h.Step();
  EXPECT_THAT(journal,
              ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"));
}

// Components that lack some callbacks skip them, and those without Start or
// LateUpdate skip the start queue; the frame order must not show it.
class UpdateOnly : public ComponentOf<UpdateOnly> {
 public:
  Journal* journal = nullptr;
  void FixedUpdate() override { journal->push_back(gameObject().GetName() + ".FixedUpdate"); }
  void Update() override { journal->push_back(gameObject().GetName() + ".Update"); }
};
class LateOnly : public ComponentOf<LateOnly> {
 public:
  Journal* journal = nullptr;
  void LateUpdate() override { journal->push_back(gameObject().GetName() + ".LateUpdate"); }
};
class Silent : public ComponentOf<Silent> {};

TEST_F(Lifecycle, ComponentsWithoutStartKeepTheFrameOrder) {
  SceneObject& host = h.CreateObject("A");
  Recorder& r = host.AddComponent<Recorder>(&journal);
  Silent* silent = nullptr;
  r.onUpdate = [&](Recorder&) {
    if (silent) return;
    h.CreateObject("U").AddComponent<UpdateOnly>().journal = &journal;
    h.CreateObject("L").AddComponent<LateOnly>().journal = &journal;
    silent = &h.CreateObject("S").AddComponent<Silent>();
  };
  journal.clear();
  h.Step();  // added during the update pass: none of them runs in this frame
  EXPECT_THAT(journal, ElementsAre("A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"));
  journal.clear();
  h.Step();
  EXPECT_THAT(journal, ElementsAre("A.FixedUpdate", "U.FixedUpdate", "A.Update", "U.Update", "A.LateUpdate",
                                   "L.LateUpdate"));
  ASSERT_NE(silent, nullptr);
  EXPECT_TRUE(silent->isActiveAndEnabled());
  silent->gameObject().SetActive(false);
  EXPECT_FALSE(silent->isActiveAndEnabled());
  silent->gameObject().SetActive(true);
  EXPECT_TRUE(silent->isActiveAndEnabled());

  // Added before the frame's passes: all three run in that frame, the late
  // one after the start pass.
  SceneObject& early = h.CreateObject("E");
  early.AddComponent<UpdateOnly>().journal = &journal;
  early.AddComponent<LateOnly>().journal = &journal;
  journal.clear();
  h.Step();
  EXPECT_THAT(journal, ElementsAre("A.FixedUpdate", "U.FixedUpdate", "E.FixedUpdate", "A.Update", "U.Update",
                                   "E.Update", "A.LateUpdate", "L.LateUpdate", "E.LateUpdate"));
}

TEST_F(Lifecycle, AwakeOfASceneSeesTheWholeScene) {
  SceneObject* seen = nullptr;
  h.AddScene("Level", [&](Scene&) {
    SceneObject& first = SceneObject::Create("First");
    first.AddComponent<Recorder>(&journal).onAwake = [&](Recorder&) {
      seen = World::Current().objects().Find("Second");
    };
    SceneObject::Create("Second").AddComponent<Recorder>(&journal);
  });
  h.LoadSceneNow("Level");
  ASSERT_NE(seen, nullptr);
  EXPECT_THAT(journal, ElementsAre("First.Awake", "First.OnEnable", "Second.Awake", "Second.OnEnable",
                                   "First.Start", "Second.Start", "First.FixedUpdate", "Second.FixedUpdate",
                                   "First.Update", "Second.Update", "First.LateUpdate", "Second.LateUpdate"));
}

TEST_F(Lifecycle, FixedStepsFollowTheAccumulator) {
  int steps = 0;
  h->onPhysicsStep.Subscribe([&] { ++steps; });
  h.Step(10, 0.05f);  // 0.5 s at 0.02 s a step
  EXPECT_EQ(steps, 25);
  Time::SetFixedDeltaTime(0.1f);
  h.Step(10, 0.05f);
  EXPECT_EQ(steps, 30);
  Time::SetTimeScale(0);
  h.Step(10, 0.05f);
  EXPECT_EQ(steps, 30);
  EXPECT_NEAR(Time::UnscaledTime(), 1.5, 1e-5);
  EXPECT_NEAR(Time::GameTime(), 1.0, 1e-5);
}

TEST_F(Lifecycle, PauseFocusAndQuitReachActiveComponents) {
  h.CreateObject("A").AddComponent<Recorder>(&journal);
  SceneObject& off = h.CreateObject("Off");
  off.AddComponent<Recorder>(&journal);
  off.SetActive(false);
  journal.clear();
  h->SetApplicationPaused(true);
  h.clock().Advance(100);
  h->Tick();  // paused: no frame runs and the pause is not frame time
  EXPECT_EQ(Time::FrameCount(), 0u);
  h->SetApplicationPaused(false);
  h->SetApplicationFocus(false);
  h->NotifyQuit();
  h->NotifyQuit();
  EXPECT_THAT(journal, ElementsAre("A.Pause", "A.Resume", "A.Blur", "A.Quit"));
  h.clock().Advance(0.25);
  h->Tick();
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.25f);
}

// Ticked frames take their time from the clock: the time an update itself
// takes belongs to the next frame's delta, so game time keeps pace with the
// clock (and with music played on it) however long the updates are.
TEST_F(Lifecycle, TickedFrameTimesAddUpToTheClocksTime) {
  h.CreateObject("Busy").AddComponent<Recorder>().onUpdate = [this](Recorder&) { h.clock().Advance(0.004); };
  h->Tick();
  const double start = Time::UnscaledTime();
  for (int i = 0; i < 10; ++i) {
    h.clock().Advance(0.012);  // rendering and waiting for the next frame
    h->Tick();
    EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.016, 1e-6);
  }
  EXPECT_NEAR(Time::UnscaledTime() - start, 0.16, 1e-5);
}

TEST_F(Lifecycle, ExceptionInAHookIsLoggedAndTheLoopGoesOn) {
  SceneObject& o = h.CreateObject("A");
  o.AddComponent<Recorder>().onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
  o.AddComponent<Recorder>(&journal);
  journal.clear();
  h.Step();
  EXPECT_TRUE(h.logs().Contains(LogLevel::Error, "Exception in engine::testing::Recorder on 'A': boom"));
  EXPECT_THAT(journal, ElementsAre("A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(Worlds, TheNewestLiveWorldIsCurrentAfterADestroy) {
  auto a = std::make_unique<World>(std::make_unique<ManualClock>());
  auto b = std::make_unique<World>(std::make_unique<ManualClock>());
  EXPECT_EQ(World::TryCurrent(), b.get());
  a.reset();  // not current: the current one stays
  EXPECT_EQ(World::TryCurrent(), b.get());
  auto c = std::make_unique<World>(std::make_unique<ManualClock>());
  c.reset();
  EXPECT_EQ(World::TryCurrent(), b.get());
  b.reset();
  EXPECT_EQ(World::TryCurrent(), nullptr);  // never a world destroyed before
}

}  // namespace
}  // namespace engine
