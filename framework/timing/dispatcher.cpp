#include "framework/timing/dispatcher.h"

#include <chrono>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace Quillon {

DispatchQueue::DispatchQueue() : mainThread_(std::this_thread::get_id()) {}

bool DispatchQueue::InvokeAsync(std::function<void()> action) {
  if (!action) return false;
  if (IsMainThread()) {
    if (closed()) return false;
    action();
    return true;
  }
  std::lock_guard guard(lock_);
  if (closed_) return false;
  actions_.push_back(std::move(action));
  return true;
}

void DispatchQueue::Invoke(std::function<void()> action) {
  if (IsMainThread()) {
    // On the main thread the action runs at once: waiting for a drain that
    // this very thread would have to run could never end.
    if (closed()) throw DispatcherGoneError();
    if (action) action();
    return;
  }
  auto done = std::make_shared<bool>(false);
  std::unique_lock guard(lock_);
  if (closed_) throw DispatcherGoneError();
  actions_.push_back([this, done, action = std::move(action)] {
    struct Signal {
      DispatchQueue& queue;
      bool& done;
      ~Signal() {
        std::lock_guard g(queue.lock_);
        done = true;
        queue.ran_.notify_all();
      }
    } signal{*this, *done};
    if (action) action();
  });
  // Woken when a drain has run it or the queue closes; the 5 ms timeout
  // only guards against a missed wake-up.
  while (!*done) {
    if (closed_) throw DispatcherGoneError();
    ran_.wait_for(guard, std::chrono::milliseconds(5));
  }
}

void DispatchQueue::Drain() {
  {
    std::lock_guard guard(lock_);
    if (actions_.empty()) return;
    running_.swap(actions_);
  }
  for (auto& action : running_) {
    try {
      action();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Exception in a dispatched action: ") + e.what());
    } catch (...) {
      engine::Log::Error("Unknown exception in a dispatched action");
    }
  }
  running_.clear();
}

void DispatchQueue::Close() {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard guard(lock_);
    closed_ = true;
    dropped.swap(actions_);
    ran_.notify_all();
  }
  // Destroyed outside the lock: an action's captures may be anything.
}

bool DispatchQueue::closed() const {
  std::lock_guard guard(lock_);
  return closed_;
}

size_t DispatchQueue::Pending() const {
  std::lock_guard guard(lock_);
  return actions_.size();
}

DispatcherService::DispatcherService(engine::World& world)
    : world_(world), queue_(std::make_shared<DispatchQueue>()) {
  frameToken_ = world.onFrameStart.Subscribe([this] {
    beforeDrain.Invoke();
    queue_->Drain();
  });
}

DispatcherService::~DispatcherService() {
  world_.onFrameStart.Unsubscribe(frameToken_);
  queue_->Close();
}

std::shared_ptr<DispatchQueue> Dispatcher::Queue() {
  return engine::World::Current().Service<DispatcherService>().queue();
}

Dispatcher::Dispatcher() : queue_(Queue()) {}

}  // namespace Quillon

using Quillon::Dispatcher;
REFLECT_TYPE(Dispatcher, engine::Component) {}
