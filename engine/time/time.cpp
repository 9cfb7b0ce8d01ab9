/*
 * Reads and sets the clock values of whichever world is current at the call; nothing is kept here,
 * so a current world must exist.
 */
#include "engine/time/time.h"

#include <algorithm>

#include "engine/world.h"

namespace engine::Time {
namespace {
TimeState& T() { return World::Current().time(); }
}  // namespace

// Code shared by fixed and frame updates can call this and get the time that suits where it runs.
double GameTime() { return T().inFixedTimeStep ? T().fixedTime : T().time; }
double UnscaledTime() { return T().unscaledTime; }
double RealtimeSinceStartup() { return T().realtimeSinceStartup; }
double FixedTime() { return T().fixedTime; }
float DeltaTime() { return T().inFixedTimeStep ? T().fixedDeltaTime : T().deltaTime; }
float UnscaledDeltaTime() { return T().unscaledDeltaTime; }
float FixedDeltaTime() { return T().fixedDeltaTime; }
// The floor keeps the step positive, so that time advances with each step.
void SetFixedDeltaTime(float seconds) { T().fixedDeltaTime = std::max(seconds, 0.0001f); }
float MaximumDeltaTime() { return T().maximumDeltaTime; }
void SetMaximumDeltaTime(float seconds) { T().maximumDeltaTime = std::max(seconds, 0.0001f); }
float TimeScale() { return T().timeScale; }
// Zero is allowed and pauses game time; negative scales become zero.
void SetTimeScale(float scale) { T().timeScale = std::max(scale, 0.0f); }
uint64_t FrameCount() { return T().frameCount; }
int TargetFrameRate() { return T().targetFrameRate; }
void SetTargetFrameRate(int framesPerSecond) { T().targetFrameRate = framesPerSecond; }
bool InFixedTimeStep() { return T().inFixedTimeStep; }

}  // namespace engine::Time
