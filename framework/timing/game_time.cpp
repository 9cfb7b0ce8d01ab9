/*
 * Keeps the physics step in proportion to the time scale and runs delayed actions by id. Direct
 * changes and each frame of the animation both go through SetTimeScale, which multiplies a step
 * recorded once per world. Delayed actions go to the world's RealtimeTimers, and a map from action
 * id to timer id lets a later call replace or cancel them.
 */
#include "framework/timing/game_time.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "engine/world/world.h"
#include "framework/core/app_routines.h"

namespace Quillon::Timing {
namespace {

// The physics step of the world before any time scale touched it.
struct RecordedStep {
  float defaultDeltaTime = 0;
  bool recorded = false;
};

// The first call in a world takes the engine's current step, so it must come before anything
// scales that step.
RecordedStep& Step() {
  RecordedStep& step = engine::World::Current().Service<RecordedStep>();
  if (!step.recorded) {
    step.defaultDeltaTime = engine::Time::FixedDeltaTime();
    step.recorded = true;
  }
  return step;
}

}  // namespace

// Pending timer actions capture `this`, so they must not outlive the asset.
GameTime::~GameTime() {
  StopOnApplication(timescaleRoutine);
  if (engine::World* world = engine::World::TryCurrent())
    if (auto* timers = world->FindService<RealtimeTimers>())
      for (auto& [id, timer] : actions) timers->Dispose(timer);
}

void GameTime::Initialize() { Step(); }

float GameTime::DefaultDeltaTime() { return Step().defaultDeltaTime; }

float GameTime::Time() const { return static_cast<float>(engine::Time::GameTime()); }

float GameTime::TimeScale() const { return engine::Time::TimeScale(); }

// The unscaled step is read first, because a first read records the value that the last line
// overwrites. A step of 0.02 at scale 0.5 becomes 0.01.
void GameTime::SetTimeScale(float scale) {
  const float step = DefaultDeltaTime();
  engine::Time::SetTimeScale(scale);
  engine::Time::SetFixedDeltaTime(step * engine::Time::TimeScale());
}

void GameTime::AnimateTimeScale(float target) {
  StopOnApplication(timescaleRoutine);
  timescaleRoutine = StartOnApplication(AnimateScale(TimeScale(), target));
}

engine::Routine GameTime::AnimateScale(float start, float target) {
  float t = 0;
  // `this` stays valid: the routine is stopped when the asset goes.
  while (t < scaleChangeDelay) {
    t += engine::Time::DeltaTime();
    // From 1 to 0 over 0.5 seconds, t = 0.25 gives 0.5; the cap keeps a long frame from passing
    // the target.
    SetTimeScale(start + (target - start) * std::min(t / scaleChangeDelay, 1.0f));
    co_await engine::NextFrame{};
  }
  if (!(scaleChangeDelay > 0)) SetTimeScale(target);  // no delay: at once
  timescaleRoutine = {};
}

void GameTime::Invoke(TimedActionId id, std::function<void()> action, float seconds) {
  RealtimeTimers& timers = engine::World::Current().Service<RealtimeTimers>();
  // An earlier timer under this id would otherwise still run, and its expiry would erase the new
  // timer's record.
  CancelInvoke(id);
  // The timer's expiry reaches the main thread through the dispatcher; the
  // record is removed there, just before the action runs.
  actions[id] = timers.Start(seconds, [this, id, action = std::move(action)] {
    // Erasing first lets the action start a new timer under the same id without losing that
    // record.
    actions.erase(id);
    if (action) action();
  });
}

TimedActionId GameTime::Invoke(std::function<void()> action, float seconds) {
  const TimedActionId id = nextId_++;
  Invoke(id, std::move(action), seconds);
  return id;
}

void GameTime::CancelInvoke(TimedActionId id) {
  auto it = actions.find(id);
  if (it == actions.end()) return;
  if (auto* timers = engine::World::Current().FindService<RealtimeTimers>()) timers->Dispose(it->second);
  actions.erase(it);
}

}  // namespace Quillon::Timing

using Quillon::Timing::GameTime;
REFLECT_TYPE(GameTime, engine::Asset) {
  type.Field("scaleChangeDelay", &GameTime::scaleChangeDelay);
  type.ReadOnly("TimeScale", [](const GameTime& g) { return g.TimeScale(); });
  type.Operation<&GameTime::AnimateTimeScale>("AnimateTimeScale");
  type.Operation<&GameTime::SetTimeScale>("SetTimeScale");
}
