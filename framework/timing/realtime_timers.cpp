#include "framework/timing/realtime_timers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/time/clock.h"
#include "engine/world/world.h"
#include "framework/timing/dispatcher.h"

namespace Quillon {

// Main-thread side of a world's timers: the actions of the pending timers.
// The timer thread only ever holds a weak reference to it, which the
// hand-over locks on the main thread.
struct RealtimeTimers::Shared {
  std::unordered_map<RealtimeTimerId, std::function<void()>> actions;
  RealtimeTimerId nextId = 1;

  void Fired(RealtimeTimerId id) {
    auto it = actions.find(id);
    if (it == actions.end()) return;  // disposed after it expired
    std::function<void()> action = std::move(it->second);
    actions.erase(it);
    if (action) action();
  }
};

// A manual clock's time as the timer thread sees it (under its mutex).
struct RealtimeTimers::ManualTime {
  double now = 0;
  uint64_t requested = 0;  // advances asked for by the main thread
  uint64_t done = 0;       // advances the timer thread has fired for
};

namespace {

using ManualTime = RealtimeTimers::ManualTime;

double SteadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The process's timer thread. Every expiry it handles is a hand-over to a
// main thread through that world's dispatch queue, under this thread's
// mutex; it never runs anything else and never waits for a main thread.
class TimerThread {
 public:
  struct Entry {
    double due;
    ManualTime* manual;  // null: steady time
    const void* owner;
    RealtimeTimerId id;
    std::shared_ptr<DispatchQueue> queue;
    std::weak_ptr<RealtimeTimers::Shared> shared;
  };

  static TimerThread& Get() {
    static TimerThread instance;
    return instance;
  }

  void Schedule(Entry entry) {
    std::lock_guard guard(mutex_);
    entries_.push_back(std::move(entry));
    wake_.notify_all();
  }

  void Cancel(const void* owner, RealtimeTimerId id) {
    std::lock_guard guard(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner && e.id == id; });
  }

  void AddManual(ManualTime& time) {
    std::lock_guard guard(mutex_);
    manualTimes_.push_back(&time);
  }

  // After this returns the thread holds nothing of `owner` and never will.
  void RemoveOwner(const void* owner, ManualTime* time) {
    std::lock_guard guard(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
    if (time) std::erase(manualTimes_, time);
  }

  // Main thread: moves a manual clock to `now` and waits until the timer
  // thread has handed over every timer of that clock that is now due.
  void Advance(ManualTime& time, double now) {
    std::unique_lock guard(mutex_);
    time.now = now;
    const bool due = std::any_of(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.manual == &time && e.due <= now; });
    if (!due) return;
    const uint64_t ticket = ++time.requested;
    wake_.notify_all();
    handed_.wait(guard, [&] { return time.done >= ticket; });
  }

 private:
  TimerThread() : thread_([this] { Run(); }) {}
  ~TimerThread() {
    {
      std::lock_guard guard(mutex_);
      stop_ = true;
      wake_.notify_all();
    }
    thread_.join();
  }

  void Run() {
    std::unique_lock guard(mutex_);
    std::vector<Entry> due;
    while (!stop_) {
      const double steadyNow = SteadyNow();
      std::erase_if(entries_, [&](Entry& e) {
        const bool isDue = e.manual ? e.due <= e.manual->now : e.due <= steadyNow;
        if (isDue) due.push_back(std::move(e));
        return isDue;
      });
      // Earliest first; timers due at the same time in the order they started.
      std::stable_sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) { return a.due < b.due; });
      for (Entry& e : due)
        e.queue->InvokeAsync([shared = std::move(e.shared), id = e.id] {
          if (auto s = shared.lock()) s->Fired(id);
        });
      due.clear();
      for (ManualTime* time : manualTimes_) time->done = time->requested;
      handed_.notify_all();

      double next = -1;
      for (const Entry& e : entries_)
        if (!e.manual && (next < 0 || e.due < next)) next = e.due;
      if (next < 0) {
        wake_.wait(guard);
      } else {
        using namespace std::chrono;
        wake_.wait_until(
            guard, steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(next))));
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;    // new timers, advances, stop
  std::condition_variable handed_;  // advances answered
  std::vector<Entry> entries_;
  std::vector<ManualTime*> manualTimes_;
  bool stop_ = false;
  std::thread thread_;  // last: starts once the rest is made
};

}  // namespace

RealtimeTimers::RealtimeTimers(engine::World& world) : world_(world), shared_(std::make_shared<Shared>()) {
  DispatcherService& dispatcher = world.Service<DispatcherService>();
  queue_ = dispatcher.queue();
  manualClock_ = dynamic_cast<const engine::ManualClock*>(&world.clock());
  if (manualClock_) {
    manualTime_ = std::make_unique<ManualTime>();
    manualTime_->now = manualClock_->Seconds();
    TimerThread::Get().AddManual(*manualTime_);
    advanceToken_ = dispatcher.beforeDrain.Subscribe(
        [this] { TimerThread::Get().Advance(*manualTime_, manualClock_->Seconds()); });
  }
}

RealtimeTimers::~RealtimeTimers() {
  TimerThread::Get().RemoveOwner(this, manualTime_.get());
  if (DispatcherService* dispatcher = world_.FindService<DispatcherService>())
    dispatcher->beforeDrain.Unsubscribe(advanceToken_);
}

RealtimeTimerId RealtimeTimers::Start(double seconds, std::function<void()> action) {
  const RealtimeTimerId id = shared_->nextId++;
  shared_->actions.emplace(id, std::move(action));
  if (!(seconds > 0)) seconds = 0;  // also NaN
  TimerThread::Entry entry;
  entry.manual = manualTime_.get();
  entry.due = (manualClock_ ? manualClock_->Seconds() : SteadyNow()) + seconds;
  entry.owner = this;
  entry.id = id;
  entry.queue = queue_;
  entry.shared = shared_;
  TimerThread::Get().Schedule(std::move(entry));
  return id;
}

bool RealtimeTimers::Dispose(RealtimeTimerId id) {
  if (shared_->actions.erase(id) == 0) return false;
  TimerThread::Get().Cancel(this, id);
  return true;
}

bool RealtimeTimers::IsPending(RealtimeTimerId id) const { return shared_->actions.count(id) > 0; }

size_t RealtimeTimers::PendingCount() const { return shared_->actions.size(); }

}  // namespace Quillon
