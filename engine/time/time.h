#pragma once
// Frame time of the current world. Game time is scaled by the time scale,
// real time is not. Inside a fixed step, GameTime() answers the fixed-step
// time and DeltaTime() the fixed delta.
#include <cstdint>

namespace engine {

// Frame times are sums of float deltas; a wait that is due "at 0.5 s" must
// not miss its frame by a rounding error.
inline constexpr double kTimeEpsilon = 1e-6;

struct TimeState {
  double time = 0;                  // scaled game time at the start of the frame
  double unscaledTime = 0;          // unscaled time at the start of the frame
  double fixedTime = 0;             // game time of the last fixed step
  double realtimeSinceStartup = 0;  // read from the clock
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1;
  uint64_t frameCount = 0;
  int targetFrameRate = -1;  // -1: as fast as the display allows
  bool inFixedTimeStep = false;
};

namespace Time {
double GameTime();
double UnscaledTime();
double RealtimeSinceStartup();
double FixedTime();
float DeltaTime();
float UnscaledDeltaTime();
float FixedDeltaTime();
void SetFixedDeltaTime(float seconds);
float MaximumDeltaTime();
void SetMaximumDeltaTime(float seconds);
float TimeScale();
void SetTimeScale(float scale);
uint64_t FrameCount();
int TargetFrameRate();
void SetTargetFrameRate(int framesPerSecond);
bool InFixedTimeStep();
}  // namespace Time

}  // namespace engine
