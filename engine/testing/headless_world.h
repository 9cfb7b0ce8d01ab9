#pragma once
// A world for tests and automatic play: no window, a clock the caller
// advances, a fixed frame delta, input injected directly and the log
// captured. Every step is exact: "after 0.5 seconds" means after the frames
// whose deltas add up to 0.5.
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/world/world.h"

namespace engine {

class HeadlessWorld {
 public:
  explicit HeadlessWorld(float frameDelta = 1.0f / 60.0f, bool echoLog = false);
  ~HeadlessWorld();
  HeadlessWorld(const HeadlessWorld&) = delete;
  HeadlessWorld& operator=(const HeadlessWorld&) = delete;

  World& world() { return *world_; }
  World* operator->() { return world_.get(); }
  ObjectManager& objects() { return world_->objects(); }
  SceneManager& scenes() { return world_->scenes(); }
  ManualClock& clock() { return *clock_; }
  LogCapture& logs() { return logs_; }

  float frameDelta() const { return frameDelta_; }
  void SetFrameDelta(float delta) { frameDelta_ = delta; }

  // Runs `frames` frames of `frameDelta` real seconds each.
  void Step(int frames = 1);
  void Step(int frames, float delta);
  // Runs as many whole frames as fit in `seconds` of real time (at least one).
  void StepSeconds(double seconds);
  // Runs frames until `done()` answers true; answers false after maxFrames.
  template <class F>
  bool StepUntil(F done, int maxFrames = 10000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  SceneObject& CreateObject(std::string name = "New Object") {
    return world_->objects().CreateObject(std::move(name));
  }
  // Adds a scene to the build list and loads it (it is live after one frame).
  int AddScene(std::string name, SceneBuilder builder) {
    return world_->scenes().AddSceneToBuild(std::move(name), std::move(builder));
  }
  void LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);

  // Input, as the app's event pump would feed it between frames.
  void PointerDown(Vector2 position) { world_->input().PointerDown(position); }
  void PointerMove(Vector2 position) { world_->input().PointerMove(position); }
  void PointerUp(Vector2 position) { world_->input().PointerUp(position); }
  // Down, one frame, up, one frame.
  void Tap(Vector2 position);
  void KeyDown(int key) { world_->input().KeyDown(key); }
  void KeyUp(int key) { world_->input().KeyUp(key); }
  // Down, one frame, up, one frame.
  void PressKey(int key);

 private:
  LogCapture logs_;
  ManualClock* clock_;
  std::unique_ptr<World> world_;
  float frameDelta_;
};

}  // namespace engine
