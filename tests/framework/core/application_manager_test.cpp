/*
 * Tests the application-wide managers and the component base classes by driving a HeadlessWorld: a
 * test adds components, changes the simulated platform, focus or pause state, steps frames, and
 * then compares counters, recorded names and log lines. The managers are reached through a static
 * Instance(), and the pause state, the time scale and the focus and pause events are static too.
 * Tests therefore create the world first, and those that subscribe local handlers take them off
 * again before the locals go.
 */
#include "framework/core/application_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/reflect/type_builder.h"
#include "engine/testing/headless_world.h"
#include "framework/core/application_pause_events.h"
#include "framework/core/behaviours.h"
#include "framework/core/initializer.h"
#include "framework/core/sequence_manager.h"

namespace Quillon {
namespace {
using engine::HeadlessWorld;
using ::testing::ElementsAre;

TEST(ApplicationManager, SecondInstanceIsRemovedAndTheFirstKeepsItsHistory) {
  HeadlessWorld h;
  ApplicationManager& first = h.CreateObject("App").AddComponent<ApplicationManager>();
  int popped = 0;
  first.AddHistory([&] { ++popped; });
  engine::SceneObject& other = h.CreateObject("Other");
  other.AddComponent<ApplicationManager>();
  EXPECT_TRUE(
      h.logs().Contains(engine::LogLevel::Error,
                        "Only one instance of singleton type Quillon::ApplicationManager can exist per "
                        "scene, removing component from Other"));
  // The error is logged inside AddComponent; the removal is checked only after a frame has passed.
  h.Step();
  EXPECT_EQ(other.GetComponent<ApplicationManager>(), nullptr);
  EXPECT_TRUE(other.IsAlive());  // the component goes, not its object
  EXPECT_EQ(ApplicationManager::Instance(), &first);
  first.PopHistory();
  first.PopHistory();  // empty: nothing happens
  EXPECT_EQ(popped, 1);
}

TEST(ApplicationManager, InstanceIsFoundOrCreatedAndRefusedWhileQuitting) {
  HeadlessWorld h;
  SequenceManager* made = SequenceManager::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject().GetName(), "Quillon::SequenceManager");
  EXPECT_EQ(made->gameObject().scene(), &h->scenes().survivorsScene());
  EXPECT_TRUE(h.logs().Contains(
      "No instance of type Quillon::SequenceManager exists in the scene, adding a new one now with the "
      "DontDestroyOnLoad functionality"));
  EXPECT_EQ(SequenceManager::Instance(), made);
  h->NotifyQuit();
  // The instance made above is refused as well: while quitting, Instance neither hands out an
  // existing object nor creates a new one.
  EXPECT_EQ(SequenceManager::Instance(), nullptr);
  EXPECT_TRUE(
      h.logs().Contains("Trying to access instance of type Quillon::SequenceManager while the "
                        "application is exiting, this is not allowed and will return null"));
  EXPECT_NE(ApplicationManager::Instance(), nullptr);  // the manager keeps no quitting flag
}

TEST(ApplicationManager, PauseTwiceResumeRestoresTheFirstScale) {
  HeadlessWorld h;
  ApplicationManager& app = *ApplicationManager::Instance();
  int pauses = 0;
  auto token = ApplicationManager::onPause().Subscribe([&] { ++pauses; });
  engine::Time::SetTimeScale(0.8f);
  app.pausedTimeScale = 0.1f;
  app.Pause();
  engine::Time::SetTimeScale(0.5f);
  // The second Pause changes nothing: the scale stays at the 0.5 set from outside instead of going
  // back to 0.1, onPause is not raised again, and the remembered scale stays 0.8. Had it been
  // saved again, Resume would restore 0.5.
  app.Pause();
  EXPECT_TRUE(ApplicationManager::paused());
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.5f);
  app.Resume();
  EXPECT_FALSE(ApplicationManager::paused());
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.8f);
  EXPECT_EQ(pauses, 1);
  ApplicationManager::onPause().Unsubscribe(token);
}

// The cases count at 30 frames a second: 1.5 s gives 45, and -2 gives 60 because the sign is
// dropped. The result is at least 1, so 0 and 0.01 (0.3 of a frame) both give 1, and 1e12, far
// beyond an int, is held at the largest int.
TEST(ApplicationManager, ConvertSecondsToFPS) {
  HeadlessWorld h;
  struct Case {
    float seconds;
    int frames;
  };
  // 0.7f is 0.699999988...: in single precision 30 * 0.7f rounds to exactly
  // 21, where a double product would truncate to 20.
  for (Case c :
       {Case{0, 1}, Case{-2, 60}, Case{0.01f, 1}, Case{1.5f, 45}, Case{0.7f, 21}, Case{1e12f, 2147483647}})
    EXPECT_EQ(ApplicationManager::ConvertSecondsToFPS(c.seconds), c.frames) << c.seconds;
}

TEST(ApplicationManager, OrientationFrameRateAndSleep) {
  HeadlessWorld h;
  // Set before the manager is made, so a device lying flat is the first thing it sees; the frame
  // below must not store that as a screen orientation.
  h->platform().orientation = engine::DeviceOrientation::FaceUp;
  ApplicationManager& app = *ApplicationManager::Instance();
  EXPECT_EQ(ApplicationManager::LastScreenOrientation(), 3);  // fresh install
  EXPECT_EQ(h->platform().sleepTimeout, engine::SleepTimeout::NeverSleep);
  h.Step();
  EXPECT_EQ(engine::Time::TargetFrameRate(), app.targetFrameRate);
  EXPECT_FALSE(h->prefs().HasKey("LastScreenOrientation"));
  h->platform().orientation = engine::DeviceOrientation::Portrait;
  h.Step();
  // Portrait was stored as 1 in the frame before; FaceDown says nothing about the screen and must
  // leave that value alone.
  h->platform().orientation = engine::DeviceOrientation::FaceDown;
  h.Step();
  EXPECT_EQ(ApplicationManager::LastScreenOrientation(), 1);
  EXPECT_EQ(h->prefs().GetInt("LastScreenOrientation"), 1);
}

TEST(ApplicationManager, FocusEventsAndDebugLines) {
  HeadlessWorld h;
  ApplicationManager& app = *ApplicationManager::Instance();
  app.debug = true;
  std::vector<std::string> seen;
  auto a = ApplicationManager::onLostFocus().Subscribe([&] { seen.push_back("lost"); });
  auto b = ApplicationManager::onGainedFocus().Subscribe([&] { seen.push_back("gained"); });
  h->SetApplicationFocus(false);
  h->SetApplicationFocus(true);
  EXPECT_THAT(seen, ElementsAre("lost", "gained"));
  EXPECT_TRUE(h.logs().Contains("Application has lost focus"));
  EXPECT_TRUE(h.logs().Contains("Application has gained focus"));
  ApplicationManager::onLostFocus().Unsubscribe(a);
  ApplicationManager::onGainedFocus().Unsubscribe(b);
}

// A queue entry that records its calls in a log it does not own. It hands back no routine and
// Complete stays false, so it does not end by itself and the queue moves on only when the test
// calls StartNext.
struct Item : ISequenced {
  Item(std::string n, int p, std::vector<std::string>* log) : name(std::move(n)), priority(p), log(log) {}
  std::string name;
  int priority;
  std::vector<std::string>* log;
  int Priority() const override { return priority; }
  bool Complete() const override { return false; }
  void BeforeTask() override { log->push_back("before " + name); }
  void SkipTask() override {}
  std::optional<engine::Routine> StartTask() override {
    log->push_back("start " + name);
    return std::nullopt;
  }
};

TEST(SequenceManager, RunsByPriorityThenArrival) {
  std::vector<std::string> log;
  HeadlessWorld h;
  SequenceManager& manager = *SequenceManager::Instance();
  Item running("running", 0, &log), p1("p1", 1, &log), p5("p5", 5, &log), p3("p3", 3, &log),
      p3b("p3b", 3, &log);
  manager.Queue(running);
  manager.Queue(running);  // already running: nothing
  // The running item keeps the head although its priority 0 is the lowest; behind it higher
  // priorities come first, and p3 stays before p3b because it was queued earlier.
  for (Item* item : {&p1, &p5, &p3, &p3b}) manager.Queue(*item);
  std::vector<std::string> order;
  for (ISequenced* item : manager.queue) order.push_back(static_cast<Item*>(item)->name);
  EXPECT_THAT(order, ElementsAre("running", "p5", "p3", "p3b", "p1"));
  manager.StartNext(p1);  // not the running item: the head starts again
  // Naming the running item removes it and starts the new head, p5, which leaves p5, p3, p3b and
  // p1 in the queue.
  manager.StartNext(running);
  EXPECT_THAT(log, ElementsAre("before running", "start running", "before running", "start running",
                               "before p5", "start p5"));
  EXPECT_EQ(manager.queue.size(), 4u);
}

// Counts calls without checking done itself, so a repeated call from the Initializer shows up in
// the count.
class Receiver : public engine::ComponentOf<Receiver>, public IInitializable {
 public:
  int calls = 0;
  bool done = false;
  bool Initialized() const override { return done; }
  void Initialize() override {
    ++calls;
    done = true;
  }
};

TEST(Initializer, FindsReceiversButNeverItselfAndReportsBadEntries) {
  HeadlessWorld h;
  engine::SceneObject& root = h.CreateObject("Root");
  engine::SceneObject& child = h.CreateObject("Child");
  child.SetParent(&root);
  child.SetActive(false);
  Receiver& hidden = child.AddComponent<Receiver>();
  Initializer& init = root.AddComponent<Initializer>();
  init.findReceiversOnInitialize = true;
  // With None the Initializer does not run by itself, so the counts come from the calls made here.
  init.initializeMethod = InitializeMethod::None;
  init.Initialize();
  // The receiver now reports Initialized, so this call passes it over and calls stays 1; the list
  // is not doubled either.
  init.Initialize();
  EXPECT_EQ(hidden.calls, 1);
  ASSERT_EQ(init.receivers.size(), 1u);
  init.forceReceiverInitialization = true;
  init.Initialize();
  EXPECT_EQ(hidden.calls, 2);

  engine::SceneObject& plain = h.CreateObject("Plain");
  init.findReceiversOnInitialize = false;
  // plain has no initializable component, while child has one. The bad entry is cleared but keeps
  // its place as a null in receivers, so the two lists still match index by index. Forcing is
  // still on, which takes calls from 2 to 3.
  init.receiverObjects = {engine::Ref<engine::Object>(&plain), engine::Ref<engine::Object>(&child)};
  init.Initialize();
  EXPECT_TRUE(h.logs().Contains(engine::LogLevel::Error, "Cannot convertPlain to IInitializable"));
  EXPECT_FALSE(init.receiverObjects[0]);
  ASSERT_EQ(init.receivers.size(), 2u);
  EXPECT_EQ(init.receivers[0], nullptr);
  EXPECT_EQ(init.receivers[1], &hidden);
  EXPECT_EQ(hidden.calls, 3);
}

class Ticker : public engine::ComponentOf<Ticker, FastBehaviour> {
 public:
  int intervals = 0, frames = 0;
  void IntervalUpdate() override { ++intervals; }
  void NewUpdate() override { ++frames; }
};

class Phased : public engine::ComponentOf<Phased, UpdatingBehaviour> {
 public:
  int calls = 0;
  void ElectedUpdate() override { ++calls; }
};

TEST(Behaviours, IntervalPhaseAndCache) {
  HeadlessWorld h(0.1f);
  engine::SceneObject& o = h.CreateObject("O");
  Ticker& ticker = o.AddComponent<Ticker>();
  ticker.SetUpdateInterval(0.5f);
  h.Step(20);  // 2 s: first frame, then every 0.5 s (offset 0 at time 0)
  EXPECT_EQ(ticker.frames, 20);
  // 20 frames of 0.1 s hold the first call and three more at 0.5 s apart; a fifth would fall on
  // frame 21.
  EXPECT_EQ(ticker.intervals, 4);

  Phased& physics = o.AddComponent<Phased>();
  physics.updateMethod = UpdateMethod::PhysicsStep;  // 5 fixed steps per 0.1 s frame
  Phased& none = o.AddComponent<Phased>();
  none.updateMethod = UpdateMethod::None;
  h.Step(2);
  EXPECT_EQ(physics.calls, 10);
  EXPECT_EQ(none.calls, 0);

  class Cacher : public engine::ComponentOf<Cacher, CacheBehaviour> {};
  Cacher& cacher = o.AddComponent<Cacher>();
  // The lookup stores what it finds, so the explicit Cache call below is already a repeat and logs
  // the warning.
  EXPECT_EQ(cacher.GetCachedComponent<Ticker>(), &ticker);
  EXPECT_TRUE(cacher.IsCached<Ticker>());
  cacher.Cache<Ticker>();
  EXPECT_TRUE(
      h.logs().Contains(engine::LogLevel::Warning,
                        "O is already caching an object of type Quillon::(anonymous namespace)::Ticker"));
  EXPECT_EQ(&cacher.CachedTransform(), &o.transform());
}

TEST(ApplicationPauseEvents, RunTheirReactionListsAndReachTheManagerByName) {
  HeadlessWorld h;
  ApplicationManager& app = *ApplicationManager::Instance();
  std::vector<std::string> seen;
  // step is captured by value because the loop variable is gone when the entry runs. Entries are
  // popped from the newest, so "back 1" is left over at the end.
  for (const char* step : {"back 1", "back 2", "back 3"})
    app.AddHistory([&seen, step] { seen.push_back(step); });
  ApplicationPauseEvents& events = h.CreateObject("Events").AddComponent<ApplicationPauseEvents>();
  // A pause pops one history entry; losing focus pops one and then pauses.
  ASSERT_TRUE(events.onPause.Add(app, "PopHistory"));
  ASSERT_TRUE(events.onFocusLost.Add(app, "PopHistory"));
  ASSERT_TRUE(events.onFocusLost.Add(app, "Pause"));
  EXPECT_FALSE(events.onResume.Add(app, "Unpause"));  // reported when built, not when run
  h->SetApplicationPaused(true);
  // onResume holds no reaction, since its only Add was refused, so nothing is popped here.
  h->SetApplicationPaused(false);
  h->SetApplicationFocus(false);
  EXPECT_THAT(seen, ElementsAre("back 3", "back 2"));
  EXPECT_TRUE(ApplicationManager::paused());
  // The pause state is static, so it is undone here and does not reach the next test.
  app.Resume();
}

}  // namespace
}  // namespace Quillon
