#pragma once
// Delayed invocations of one world (`Component::Invoke`, `InvokeRepeating`):
// actions owned by a component, run in the frame's invoke pass once their
// game time is due, cancelled when the owner dies.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class World;

class Invocations {
 public:
  explicit Invocations(World& world) : world_(world) {}
  Invocations(const Invocations&) = delete;
  Invocations& operator=(const Invocations&) = delete;

  // Runs `action` after `delay` seconds of game time, then every
  // `repeatRate` seconds when that is positive. Answers an id for Cancel.
  uint64_t Invoke(Component& owner, std::function<void()> action, float delay, float repeatRate = -1);
  void CancelInvoke(uint64_t id);
  void CancelInvokes(const Component& owner);

  // Frame step 5: the invocations that are due.
  void RunDue();
  void Clear();

 private:
  struct Entry {
    uint64_t id;
    Ref<Component> owner;
    double due;
    float repeat;
    std::function<void()> action;
  };
  void Retire(Entry& entry);

  World& world_;
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
};

}  // namespace engine
