#pragma once
// Makes copies of a template at a spawn point: from the template's pool when
// `shouldPool` (the template must carry a Poolable), by plain copying
// otherwise; optionally again every `SpawnRate` seconds while `LoopSpawning`.
// With `selfCleanup`, disabling the spawner gives back (pooled) or destroys
// (plain) everything it made, except while the application quits.
#include <cstdint>
#include <vector>

#include "engine/reflect/reaction_list.h"
#include "engine/routine/routine.h"
#include "engine/world/world.h"
#include "framework/pooling/poolable.h"
#include "framework/pooling/target.h"
#include "framework/pooling/template_collection.h"

namespace Quillon::Pooling {

class Spawner : public engine::ComponentOf<Spawner> {
 public:
  enum class SpawnableType : int32_t { GAME_OBJECT = 0, COLLECTION = 1 };

  // Raised after each spawn with the spawned scene object.
  engine::ReactionList onSpawn;
  bool spawnOnAwake = false;
  SpawnableType spawnableType = SpawnableType::GAME_OBJECT;
  engine::Ref<engine::SceneObject> templateToSpawn;
  engine::Ref<TemplateCollection> templateCollection;
  engine::Ref<engine::SceneObject> spawnPoint;
  bool selfCleanup = false;
  bool shouldPool = false;
  engine::Ref<engine::SceneObject> spawnParent;
  bool useTemplateOffsets = false;
  bool useSpawnPointRotation = false;
  bool useSpawnPointPosition = true;
  bool useSpawnPointScale = false;
  bool quitting = false;
  engine::Ref<Poolable> poolableTemplate;
  // What was spawned: Poolables of pooled copies, scene objects of plain ones.
  std::vector<engine::Ref<engine::Object>> cleanupObjects;

  Spawner() = default;
  // A copy keeps the tuning, not what the original spawned or scheduled.
  Spawner(const Spawner& other);

  // The spawn point and the loop.
  const Target& SpawnPoint() const { return spawnPoint_; }
  void SetSpawnPoint(const Target& point) { spawnPoint_ = point; }
  void SetSpawnPoint(engine::SceneObject& placement) { spawnPoint_ = Target(placement); }
  void SetSpawnPoint(const engine::Vector3& position) { spawnPoint_ = Target(position); }
  engine::Quaternion SpawnRotation() const;
  bool LoopSpawning() const { return loopSpawning_; }
  void SetLoopSpawning(bool loop) { loopSpawning_ = loop; }
  float SpawnRate() const { return spawnRate_; }
  void SetSpawnRate(float seconds) { spawnRate_ = seconds; }

  // The template; with `shouldPool` one without a Poolable is refused.
  virtual engine::SceneObject* Template() const { return templateToSpawn.get(); }
  virtual void SetTemplate(engine::SceneObject* spawnObject);
  // A chosen scene object becomes the template (the pool marker stays).
  virtual void ContextChanged(engine::Object* obj);
  virtual void Spawn(engine::SceneObject* obj);
  virtual void Spawn();

  void Spawn(int32_t amount);
  // Spawns with probability 1 in `spawnChance`.
  void RandomSpawn(int32_t spawnChance);
  void RandomSpawn(int32_t spawnChance, engine::RandomSource& random);
  void SpawnAtPoint(engine::SceneObject& placement);
  void SpawnAtPoint(const engine::Vector3& position);
  // One spawn at each position in order; with a delay, `delay` seconds of
  // game time after each spawn (a routine on the spawner).
  void SpawnAtPositions(std::vector<engine::Vector3> positions, float delay);
  void SpawnAfterSeconds(float seconds);
  void CleanUp();

  void Awake() override;
  void OnDisable() override;
  void OnApplicationQuit() override { quitting = true; }

 protected:
  static engine::RandomSource& WorldRandom();

 private:
  engine::Routine SpawnEach(std::vector<engine::Vector3> positions, float delay);
  engine::Vector3 ScreenToWorld(const engine::Vector3& position) const;

  Target spawnPoint_;
  bool loopSpawning_ = false;
  float spawnRate_ = 0;
};

}  // namespace Quillon::Pooling
