// The engine's static facades and the scene-layer operations that act on
// the current world: they are defined here, above the layers that declare
// them, so that scenes, components, routines and time never include the
// world (the folder graph stays acyclic).
#include "engine/core/log.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/time/time.h"
#include "engine/world/world.h"

namespace engine {

// --- Scene objects ----------------------------------------------------------------

SceneObject& SceneObject::Create(std::string name) {
  return World::Current().objects().CreateObject(std::move(name));
}

// The object's own flag is stored even without a world. RefreshActive then compares the resulting
// hierarchy state with the current one, so under an inactive parent nothing but this flag changes
// and no callback runs.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (World* world = World::TryCurrent()) world->lifecycle().RefreshActive(*this);
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  World::Current().objects().SetParent(*this, parent, worldPositionStays);
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  // Taken before the move, which empties `component`; the reference stays good because only
  // ownership changes hands. The pointer must not be null.
  Component& c = *component;
  if (World* world = World::TryCurrent()) {
    world->objects().AddComponent(*this, std::move(component));
  } else {
    // With no world the component is only attached: no Awake or OnEnable runs here.
    c.owner_ = this;
    components_.push_back(std::move(component));
    StructureChanged();
  }
  return c;
}

// --- Components ---------------------------------------------------------------------

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  World* world = World::TryCurrent();
  // Here the flag alone is enough: activating the object later reads enabled_ and enables the
  // component then.
  if (!world || !owner_ || !owner_->activeInHierarchy()) return;
  // Enabling a component that has not woken runs its Awake first. The false says the object itself
  // stays active, so running routines carry on after a disable; deactivating the object would stop
  // them.
  if (enabled) world->lifecycle().ActivateComponent(*this);
  else world->lifecycle().DeactivateComponent(*this, false);
}

RoutineRef Component::StartRoutine(Routine routine) {
  // The test is on the object, not on enabled_: a disabled component of an active object may start
  // routines. A refusal answers an empty ref.
  if (!owner_ || !owner_->activeInHierarchy() || destroyQueued_) {
    Log::Error("Routine couldn't be started because the object '" +
               (owner_ ? owner_->GetName() : std::string("?")) + "' is inactive!");
    return {};
  }
  return World::Current().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineRef& routine) { World::Current().routines().Stop(routine); }

void Component::StopAllRoutines() {
  // A component without routines needs no current world for this call.
  if (routineCount_ > 0) World::Current().routines().StopAll(*this);
}

uint64_t Component::Invoke(std::function<void()> action, float seconds) {
  return World::Current().invocations().Invoke(*this, std::move(action), seconds);
}

// Called at game time 10 with seconds 2 and repeatRate 0.5, the action is due at 12, 12.5, 13 and
// so on. A rate of zero or less runs it once, like Invoke.
uint64_t Component::InvokeRepeating(std::function<void()> action, float seconds, float repeatRate) {
  return World::Current().invocations().Invoke(*this, std::move(action), seconds, repeatRate);
}

void Component::CancelInvoke(uint64_t id) { World::Current().invocations().CancelInvoke(id); }
void Component::CancelInvoke() { World::Current().invocations().CancelInvokes(*this); }

// --- Routines -------------------------------------------------------------------------

RoutineScheduler* RoutineScheduler::Current() {
  // Null when there is no world, so callers must check.
  World* w = World::TryCurrent();
  return w ? &w->routines() : nullptr;
}

// --- Time -----------------------------------------------------------------------------

namespace Time {
namespace {
// Looked up on every call and not cached, so the functions below follow a change of the current
// world.
TimeState& T() { return World::Current().time(); }
}  // namespace

// Inside a fixed step this reads the fixed clock, as DeltaTime reads the fixed delta, so the same
// code works in FixedUpdate and Update.
double GameTime() { return T().inFixedTimeStep ? T().fixedTime : T().time; }
double UnscaledTime() { return T().unscaledTime; }
double RealtimeSinceStartup() { return T().realtimeSinceStartup; }
double FixedTime() { return T().fixedTime; }
float DeltaTime() { return T().inFixedTimeStep ? T().fixedDeltaTime : T().deltaTime; }
float UnscaledDeltaTime() { return T().unscaledDeltaTime; }
float FixedDeltaTime() { return T().fixedDeltaTime; }
// The floor keeps the step positive: a request of 0 is stored as 0.0001.
void SetFixedDeltaTime(float seconds) { T().fixedDeltaTime = std::max(seconds, 0.0001f); }
float MaximumDeltaTime() { return T().maximumDeltaTime; }
void SetMaximumDeltaTime(float seconds) { T().maximumDeltaTime = std::max(seconds, 0.0001f); }
float TimeScale() { return T().timeScale; }
// Zero is accepted, a negative scale becomes 0.
void SetTimeScale(float scale) { T().timeScale = std::max(scale, 0.0f); }
uint64_t FrameCount() { return T().frameCount; }
int TargetFrameRate() { return T().targetFrameRate; }
void SetTargetFrameRate(int framesPerSecond) { T().targetFrameRate = framesPerSecond; }
bool InFixedTimeStep() { return T().inFixedTimeStep; }
}  // namespace Time

}  // namespace engine
