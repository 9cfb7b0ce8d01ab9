#include "engine/world/world.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/net/http_service.h"
#include "engine/storage/memory_preference_store.h"

namespace engine {
World* detail::currentWorld = nullptr;
namespace {
World*& g_current = detail::currentWorld;
// Live worlds in creation order: when the current one goes, the newest
// remaining one becomes current (never a world that was destroyed before).
std::vector<World*>& LiveWorlds() {
  static std::vector<World*> worlds;
  return worlds;
}

}  // namespace

World::World() : World(std::make_unique<WallClock>()) {}

World::World(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)), prefs_(std::make_unique<MemoryPreferenceStore>()) {
  LiveWorlds().push_back(this);
  g_current = this;
  lastClock_ = startClock_ = clock_->Seconds();
}

World::~World() {
  World* outer = g_current;
  g_current = this;
  tearingDown_ = true;
  // Scenes first, so that OnDestroy may still use services; then the
  // services, newest first.
  scenes_.DestroyAll();
  invocations_.Clear();
  lifecycle_.Clear();
  objects_.Clear();
  services_.Clear();
  std::erase(LiveWorlds(), this);
  if (outer != this) g_current = outer;
  else g_current = LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

World& World::Current() {
  if (!g_current) throw std::logic_error("no engine world exists");
  return *g_current;
}

void World::SetPreferenceStore(std::unique_ptr<PreferenceStore> store) {
  if (store) prefs_ = std::move(store);
}

// --- Frame loop ------------------------------------------------------------------

void World::Tick() {
  const double now = clock_->Seconds();
  const double delta = now - lastClock_;
  lastClock_ = now;
  if (applicationPaused_) return;
  RunFrame(static_cast<float>(std::max(delta, 0.0)));
  // The next frame's time runs from this frame's start, so that it spans
  // this frame's own update too: frame times then add up to the clock's.
  lastClock_ = now;
}

void World::RunFrame(float unscaledDelta) {
  World* outer = g_current;
  g_current = this;
  TimeState& t = time_;
  ++t.frameCount;
  unscaledDelta = std::max(unscaledDelta, 0.0f);
  t.unscaledDeltaTime = unscaledDelta;
  t.deltaTime = std::min(unscaledDelta, t.maximumDeltaTime) * t.timeScale;
  t.unscaledTime += unscaledDelta;
  t.time += t.deltaTime;
  t.realtimeSinceStartup = std::max(t.realtimeSinceStartup + unscaledDelta, clock_->Seconds() - startClock_);

  scenes_.ProcessRequests();
  if (HttpService* http = services_.Find<HttpService>()) http->Dispatch();
  onFrameStart.Invoke();
  lifecycle_.RunPendingStarts();

  fixedAccumulator_ += t.deltaTime;
  while (fixedAccumulator_ + kTimeEpsilon >= t.fixedDeltaTime) {
    fixedAccumulator_ -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedTimeStep = true;
    lifecycle_.RunPendingStarts();
    lifecycle_.RunHooks(HookList::FixedUpdate);
    onPhysicsStep.Invoke();
    routines_.ResumeAfterFixedStep();
    t.inFixedTimeStep = false;
  }
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

  lifecycle_.RunPendingStarts();
  lifecycle_.RunHooks(HookList::Update);
  invocations_.RunDue();
  routines_.ResumeAfterUpdate();
  lifecycle_.RunHooks(HookList::LateUpdate);
  onRender.Invoke();
  routines_.ResumeAtEndOfFrame();
  objects_.RunDestroyQueue();
  routines_.Compact();
  lifecycle_.CompactHooks();
  input_.EndFrame();
  prefs_->SyncIfDue();  // preference changes reach the disk within a few seconds
  // A frame run with a given delta (stepped, not ticked) leaves the clock
  // here, so that a later Tick does not count the stepping as frame time.
  lastClock_ = clock_->Seconds();
  g_current = outer ? outer : this;
}

// --- Application notifications ---------------------------------------------------

void World::SetApplicationPaused(bool paused) {
  if (applicationPaused_ == paused) return;
  applicationPaused_ = paused;
  lastClock_ = clock_->Seconds();
  lifecycle_.BroadcastAll([paused](Component& c) { c.OnApplicationPause(paused); });
  if (paused) prefs_->Sync();  // a paused app may be ended without another word
}

void World::SetApplicationFocus(bool focused) {
  if (applicationFocused_ == focused) return;
  applicationFocused_ = focused;
  lifecycle_.BroadcastAll([focused](Component& c) { c.OnApplicationFocus(focused); });
  if (!focused) prefs_->Sync();
}

void World::NotifyQuit() {
  if (quitNotified_) return;
  quitNotified_ = true;
  lifecycle_.BroadcastAll([](Component& c) { c.OnApplicationQuit(); });
  prefs_->Sync();
}

}  // namespace engine
