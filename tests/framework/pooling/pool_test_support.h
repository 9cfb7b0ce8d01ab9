#pragma once
// A tile-like template for pool tests: a root with a Poolable and a probe
// that records its lifecycle and spawn calls, and a child with a second probe.
#include <string>
#include <vector>

#include "engine/testing/headless_world.h"
#include "framework/core/spawnable.h"
#include "framework/pooling/pool.h"
#include "framework/pooling/pool_manager.h"

namespace Quillon::Pooling {

// Records "enable", "disable", "spawn", "kill" with the object's position and
// activity at that moment, into a log shared by every copy.
class Probe : public engine::ComponentOf<Probe>, public ISpawnable {
 public:
  std::vector<std::string>* log = nullptr;
  std::string label = "root";

  void OnEnable() override { Note("enable"); }
  void OnDisable() override { Note("disable"); }
  void OnSpawn() override { Note("spawn"); }
  void OnKill() override { Note("kill"); }

 private:
  void Note(const char* what) {
    if (!log) return;
    const engine::Vector3 p = transform().position();
    log->push_back(label + " " + what + " y=" + std::to_string(static_cast<int>(p.y)) +
                   (gameObject().activeInHierarchy() ? " active" : " inactive"));
  }
};

class Marker : public engine::ComponentOf<Marker> {};

struct TileTemplate {
  explicit TileTemplate(engine::World& world, std::vector<std::string>* log = nullptr,
                        const std::string& name = "Tile") {
    engine::SceneObject& root = world.objects().CreateTemplate(name);
    root.transform().SetPosition({0, 1, 0});
    poolable = &root.AddComponent<Poolable>();
    root.AddComponent<Probe>().log = log;
    root.AddComponent<Marker>();
    engine::SceneObject& child = world.objects().CreateObject("Pin");
    child.SetParent(&root, false);
    child.transform().SetLocalPosition({0, 1, 0});
    Probe& childProbe = child.AddComponent<Probe>();
    childProbe.log = log;
    childProbe.label = "child";
  }
  Poolable* poolable;
};

inline Pool& MakePool(engine::World& world, Poolable& poolableTemplate, int32_t desired = 10,
                      int32_t max = 10, Pool::HideMode mode = Pool::HideMode::DISABLE,
                      const std::string& name = "Tiles") {
  engine::SceneObject& object = world.objects().CreateObject(name);
  object.SetActive(false);  // tuned before it wakes, as authored data is
  Pool& pool = object.AddComponent<Pool>();
  pool.poolableTemplate = poolableTemplate;
  pool.desiredSize = desired;
  pool.maxSize = max;
  pool.hideMode = mode;
  object.SetActive(true);
  return pool;
}

}  // namespace Quillon::Pooling
