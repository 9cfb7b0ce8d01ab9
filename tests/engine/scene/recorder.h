/*
 * Turns each engine callback into one journal line through Note, then, in Awake, Start and Update,
 * runs the hook a test may have set, so a hook finds its own event already recorded.
 */
#pragma once
// A component that records its lifecycle calls as "<object>.<Event>" lines.
#include <string>
#include <vector>

#include "engine/world/world.h"

namespace engine::testing {

using Journal = std::vector<std::string>;

class Recorder : public ComponentOf<Recorder> {
 public:
  explicit Recorder(Journal* journal = nullptr) : journal_(journal) {}
  // Not owned. Null records nothing while the hooks still run; otherwise the journal must outlive
  // the component, because OnDisable and OnDestroy write to it during teardown.
  Journal* journal_;
  std::function<void(Recorder&)> onAwake, onStart, onUpdate;

  void Awake() override {
    Note("Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override {
    Note("Start");
    if (onStart) onStart(*this);
  }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "Blur"); }
  void OnApplicationQuit() override { Note("Quit"); }

 private:
  void Note(const char* event) {
    if (journal_) journal_->push_back(gameObject().GetName() + "." + event);
  }
};

}  // namespace engine::testing
