#pragma once
// The main-thread dispatcher: worker threads (real-time timers, transfers)
// hand actions to the main loop, which runs them at the start of the next
// frame, in arrival order.
//
//   // main thread, while setting the work up:
//   std::shared_ptr<Quillon::DispatchQueue> queue = Quillon::Dispatcher::Queue();
//   // any thread:
//   queue->InvokeAsync([] { /* runs on the main thread */ });
//
// The queue of a world is a world service (DispatcherService). It is drained
// at the start of every frame, so handed-over work never waits for a scene
// to carry a Dispatcher component; the Dispatcher component is the scene's
// face of it (Instance, IsMainThread, editor-bound calls). A worker keeps
// the shared queue, never the world: when the world goes, the queue is
// closed, queued actions are dropped (they would act on a destroyed world)
// and blocked callers are released with DispatcherGoneError.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/callback_list.h"
#include "framework/core/singleton.h"

namespace engine {
class World;
}

namespace Quillon {

// Raised to a caller of the blocking Invoke whose action can no longer run.
class DispatcherGoneError : public std::runtime_error {
 public:
  DispatcherGoneError() : std::runtime_error("The dispatcher is gone: the action was not run") {}
};

// A queue of actions for one main thread. Safe from any thread.
class DispatchQueue {
 public:
  // The thread that makes the queue is its main thread.
  DispatchQueue();
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

  // On the main thread: runs the action now. From another thread: queues it
  // for the next drain. Answers false (dropping the action) once closed.
  bool InvokeAsync(std::function<void()> action);
  // Runs the action on the main thread and waits until it has run: at once
  // on the main thread, else until the next drain. Throws
  // DispatcherGoneError when the queue is or becomes closed first, so a
  // caller never waits for a main loop that is gone. An exception thrown by
  // a queued action is logged by the drain ("Exception in a dispatched
  // action: <what>") and the drain goes on.
  void Invoke(std::function<void()> action);

  // Main thread: runs the actions queued so far, in arrival order, outside
  // the lock (an action may queue more; those run at the next drain).
  void Drain();
  // Drops the queued actions and refuses new ones; releases blocked callers.
  void Close();
  bool closed() const;
  size_t Pending() const;

 private:
  std::thread::id mainThread_;
  mutable std::mutex lock_;  // guards actions_ and closed_
  std::condition_variable ran_;
  std::vector<std::function<void()>> actions_;
  std::vector<std::function<void()>> running_;  // main thread only
  bool closed_ = false;
};

// The world's queue, drained at the start of every frame. `beforeDrain`
// runs first each frame (the real-time timers of a world on a manual clock
// fire there, so that their hand-overs run in the same frame).
class DispatcherService {
 public:
  explicit DispatcherService(engine::World& world);
  ~DispatcherService();
  DispatcherService(const DispatcherService&) = delete;
  DispatcherService& operator=(const DispatcherService&) = delete;

  const std::shared_ptr<DispatchQueue>& queue() const { return queue_; }
  engine::CallbackList<> beforeDrain;

 private:
  engine::World& world_;
  std::shared_ptr<DispatchQueue> queue_;
  engine::CallbackToken frameToken_;
};

// The scene's face of the world's queue: `Dispatcher::Instance()` finds or
// makes it (main thread); its operations are the queue's and may be called
// from any thread through a dispatcher the caller holds.
class Dispatcher : public engine::ComponentOf<Dispatcher, Singleton<Dispatcher>> {
 public:
  static Dispatcher* Instance() { return Singleton<Dispatcher>::Instance(); }
  // The current world's queue, for handing to a worker (main thread).
  static std::shared_ptr<DispatchQueue> Queue();

  bool IsMainThread() const { return queue_->IsMainThread(); }
  bool InvokeAsync(std::function<void()> action) { return queue_->InvokeAsync(std::move(action)); }
  void Invoke(std::function<void()> action) { queue_->Invoke(std::move(action)); }

  Dispatcher();
  Dispatcher(const Dispatcher& other) = default;

 private:
  std::shared_ptr<DispatchQueue> queue_;  // set when made, on the main thread
};

}  // namespace Quillon
