/*
 * Drives a world without a window, advancing its clock by the same delta that each frame is given.
 * Taps, key presses and accepted scene loads go through Step, so their frames have run by the time
 * the call returns.
 */
#include "engine/testing/headless_world.h"

#include <cmath>

#include "engine/core/random_source.h"

namespace engine {

HeadlessWorld::HeadlessWorld(float frameDelta, bool echoLog) : logs_(echoLog), frameDelta_(frameDelta) {
  auto clock = std::make_unique<ManualClock>();
  // The world takes ownership of the clock just below; this raw pointer stays so Step can advance
  // it.
  clock_ = clock.get();
  world_ = std::make_unique<World>(std::move(clock));
  // Pinned: every random draw of a test world is the same on every run.
  world_->Service<RandomService>().Seed(0);
}

HeadlessWorld::~HeadlessWorld() = default;

void HeadlessWorld::Step(int frames) { Step(frames, frameDelta_); }

void HeadlessWorld::Step(int frames, float delta) {
  for (int i = 0; i < frames; ++i) {
    clock_->Advance(delta);
    world_->RunFrame(delta);
  }
}

void HeadlessWorld::StepSeconds(double seconds) {
  // Rounded, not truncated: 0.5 s over a float 1/60 comes out just under 30, and truncation would
  // run 29 frames.
  int frames = static_cast<int>(std::llround(seconds / frameDelta_));
  if (frames < 1) frames = 1;
  Step(frames);
}

void HeadlessWorld::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
  if (world_->scenes().LoadScene(name, mode)) Step();
}

void HeadlessWorld::Tap(Vector2 position) {
  PointerDown(position);
  Step();
  PointerUp(position);
  Step();
}

void HeadlessWorld::PressKey(int key) {
  KeyDown(key);
  Step();
  KeyUp(key);
  Step();
}

}  // namespace engine
