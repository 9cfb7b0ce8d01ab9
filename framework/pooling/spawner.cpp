/*
 * Turns a template into placed copies. Spawn() picks the template, works out rotation, position
 * and scale from the template and the spawn point, takes a copy from PoolManager or instantiates
 * one, records it in cleanupObjects and raises onSpawn. The other entry points set the template or
 * the point, or add a count, chance or delay, and end in that same virtual Spawn(), so a
 * subclass's override applies to them too. Awake prepares the point and the template first, and
 * CleanUp later works through the recorded copies.
 */
#include "framework/pooling/spawner.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/pooling/pool_manager.h"

namespace Quillon::Pooling {

// Lists the settings by hand, so a new one must be added here to survive copying. Left out are
// cleanupObjects, so that a copy never cleans up the original's spawns, and spawnPoint_, which
// Awake sets again from spawnPoint.
Spawner::Spawner(const Spawner& other)
    : ComponentOf(other),
      onSpawn(other.onSpawn),
      spawnOnAwake(other.spawnOnAwake),
      spawnableType(other.spawnableType),
      templateToSpawn(other.templateToSpawn),
      templateCollection(other.templateCollection),
      spawnPoint(other.spawnPoint),
      selfCleanup(other.selfCleanup),
      shouldPool(other.shouldPool),
      spawnParent(other.spawnParent),
      useTemplateOffsets(other.useTemplateOffsets),
      useSpawnPointRotation(other.useSpawnPointRotation),
      useSpawnPointPosition(other.useSpawnPointPosition),
      useSpawnPointScale(other.useSpawnPointScale),
      poolableTemplate(other.poolableTemplate),
      loopSpawning_(other.loopSpawning_),
      spawnRate_(other.spawnRate_) {}

engine::RandomSource& Spawner::WorldRandom() {
  return engine::World::Current().Service<engine::RandomService>().source();
}

void Spawner::Awake() {
  // With no point assigned, the spawner's own object serves. Point and template must both be set
  // before the spawn below, which reads them.
  if (!spawnPoint) spawnPoint = gameObject();
  SetSpawnPoint(*spawnPoint);
  SetTemplate(templateToSpawn.get());
  if (spawnOnAwake) Spawn();
}

// With pooling on, templateToSpawn and poolableTemplate change together or not at all. With
// pooling off, any object is accepted, null included, and poolableTemplate is left alone because
// Spawn does not read it then.
void Spawner::SetTemplate(engine::SceneObject* spawnObject) {
  if (shouldPool) {
    Poolable* marker = spawnObject ? spawnObject->GetComponent<Poolable>() : nullptr;
    if (!marker) {
      // The current template keeps its pool marker too: dropping it would
      // turn the next spawns into unpooled copies of a pooled template.
      engine::Log::Warning("Spawner " + gameObject().GetName() +
                           " is set to pool but its template has no Poolable; the template is not changed");
      return;
    }
    poolableTemplate = marker;
  }
  templateToSpawn = spawnObject;
}

void Spawner::ContextChanged(engine::Object* obj) {
  if (auto* object = dynamic_cast<engine::SceneObject*>(obj)) templateToSpawn = object;
}

// If the new template is refused, the spawn still goes ahead with the current one.
void Spawner::Spawn(engine::SceneObject* obj) {
  SetTemplate(obj);
  Spawn();
}

engine::Quaternion Spawner::SpawnRotation() const {
  // A point given as a bare position has no placement object, hence no rotation; the identity
  // stands in, with w as the first component.
  engine::SceneObject* placement = spawnPoint_.Placement();
  return placement ? placement->transform().rotation() : engine::Quaternion(1, 0, 0, 0);
}

engine::Vector3 Spawner::ScreenToWorld(const engine::Vector3& position) const {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return position;
  const engine::Platform& platform = engine::World::Current().platform();
  const engine::Vector2 screen(static_cast<float>(platform.screenWidth),
                               static_cast<float>(platform.screenHeight));
  // The z passed on is the distance from the camera along z: for a position at z 0 and a camera at
  // z -10 it is 10. Without a main camera the position comes back unchanged.
  const float cameraZ = camera->transform().position().z;
  return camera->ScreenToWorldPoint(position - engine::Vector3(0, 0, cameraZ), screen);
}

void Spawner::Spawn() {
  // Drawn anew at each spawn, overwriting whatever template was set before. If the drawn object
  // has no Poolable, poolableTemplate becomes null and the copy is instantiated below, even with
  // pooling on.
  if (spawnableType == SpawnableType::COLLECTION) {
    templateToSpawn = templateCollection ? templateCollection->Random() : engine::Ref<engine::SceneObject>{};
    poolableTemplate = templateToSpawn ? templateToSpawn->GetComponent<Poolable>() : nullptr;
  }
  engine::SceneObject* original = templateToSpawn.get();
  if (!original) {
    engine::Log::Warning("Spawner " + gameObject().GetName() + " has no template to spawn");
    return;
  }
  const engine::Transform& made = original->transform();
  engine::SceneObject* placement = spawnPoint_.Placement();
  engine::Quaternion rotation = made.rotation();
  if (useSpawnPointRotation) {
    // The template's rotation stands on the right, so it is applied first and the point's rotation
    // on top of it.
    rotation = SpawnRotation() * (useTemplateOffsets ? made.rotation() : engine::Quaternion(1, 0, 0, 0));
  }
  // With a template at (0, 1, 0) and a point at (5, 0, 0), the result is (5, 1, 0) with template
  // offsets and (5, 0, 0) without. The offset is added as it is, not turned by the point's
  // rotation.
  engine::Vector3 position = made.position();
  if (useSpawnPointPosition)
    position = spawnPoint_.Position() + (useTemplateOffsets ? made.position() : engine::Vector3(0));
  // Only a point backed by an object has a scale to give; a bare position falls back to the
  // template's.
  const engine::Vector3 scale =
      useSpawnPointScale && placement ? placement->transform().localScale() : made.localScale();
  // A UI spawner producing a non-UI object: its position is taken as screen coordinates and
  // converted, unless its canvas renders in ScreenSpaceCamera mode.
  if (useSpawnPointPosition && GetComponent<engine::RectTransform>() &&
      !original->GetComponent<engine::RectTransform>()) {
    engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
    if (!canvas || canvas->renderMode != engine::RenderMode::ScreenSpaceCamera)
      position = ScreenToWorld(position);
  }

  engine::World& world = engine::World::Current();
  if (shouldPool && poolableTemplate) {
    // At the pool's size limit there is no copy: nothing is recorded and onSpawn stays silent, but
    // a loop carries on.
    if (Poolable* copy = PoolManager::Spawn(*poolableTemplate, position, rotation)) {
      copy->gameObject().SetParent(spawnParent.get(), true);
      // Local scale is relative to the parent, so it is written once the parent is settled.
      copy->transform().SetLocalScale(scale);
      // The Poolable is recorded here and the scene object in the other branch; CleanUp tells by
      // this type whether to kill or destroy.
      cleanupObjects.emplace_back(copy);
      onSpawn.Invoke(engine::Value(&copy->gameObject()));
    }
  } else {
    engine::SceneObject& copy = world.objects().Instantiate(*original, position, rotation, spawnParent.get());
    copy.transform().SetLocalScale(scale);
    cleanupObjects.emplace_back(&copy);
    onSpawn.Invoke(engine::Value(&copy));
  }
  // Each spawn schedules the next, so changes to the rate or to looping take effect from the
  // following spawn. The early return for a missing template schedules nothing.
  if (loopSpawning_) Invoke([this] { Spawn(); }, spawnRate_);
}

// Zero or a negative amount spawns nothing.
void Spawner::Spawn(int32_t amount) {
  for (int32_t i = 0; i < amount; ++i) Spawn();
}

void Spawner::RandomSpawn(int32_t spawnChance) { RandomSpawn(spawnChance, WorldRandom()); }

void Spawner::RandomSpawn(int32_t spawnChance, engine::RandomSource& random) {
  if (random.IntRange(0, spawnChance) == 0) Spawn();
}

// The new point stays in force for later spawns; this holds for the position form too.
void Spawner::SpawnAtPoint(engine::SceneObject& placement) {
  SetSpawnPoint(placement);
  Spawn();
}

void Spawner::SpawnAtPoint(const engine::Vector3& position) {
  SetSpawnPoint(position);
  Spawn();
}

void Spawner::SpawnAtPositions(std::vector<engine::Vector3> positions, float delay) {
  // No delay means that every copy is made within this call; otherwise the routine takes over the
  // list.
  if (delay == 0) {
    for (const engine::Vector3& position : positions) SpawnAtPoint(position);
    return;
  }
  StartRoutine(SpawnEach(std::move(positions), delay));
}

// Both parameters are taken by value so that they live in the coroutine's frame; a reference to
// the caller's list could dangle after the first wait.
engine::Routine Spawner::SpawnEach(std::vector<engine::Vector3> positions, float delay) {
  for (const engine::Vector3& position : positions) {
    SpawnAtPoint(position);
    co_await engine::WaitForSeconds(delay);
  }
}

// Template and point are read when the timer fires, not when this is called.
void Spawner::SpawnAfterSeconds(float seconds) {
  Invoke([this] { Spawn(); }, seconds);
}

void Spawner::CleanUp() {
  engine::World& world = engine::World::Current();
  for (const engine::Ref<engine::Object>& entry : cleanupObjects) {
    engine::Object* spawned = entry.get();
    // Copies destroyed in the meantime leave an empty ref and are skipped.
    if (!spawned) continue;
    if (auto* pooled = dynamic_cast<Poolable*>(spawned)) pooled->Kill();
    else world.objects().Destroy(*spawned);
  }
  cleanupObjects.clear();
}

void Spawner::OnDisable() {
  // Nothing is cleaned up while quitting is set.
  if (selfCleanup && !quitting) CleanUp();
}

REFLECT_TYPE(Spawner, engine::Component) {
  type.Field("onSpawn", &Spawner::onSpawn);
  type.Field("spawnOnAwake", &Spawner::spawnOnAwake);
  type.Field("spawnableType", &Spawner::spawnableType);
  type.Field("templateToSpawn", &Spawner::templateToSpawn);
  type.Field("templateCollection", &Spawner::templateCollection);
  type.Field("spawnPoint", &Spawner::spawnPoint);
  type.Field("selfCleanup", &Spawner::selfCleanup);
  type.Field("shouldPool", &Spawner::shouldPool);
  type.Field("spawnParent", &Spawner::spawnParent);
  type.Field("useTemplateOffsets", &Spawner::useTemplateOffsets);
  type.Field("useSpawnPointRotation", &Spawner::useSpawnPointRotation);
  type.Field("useSpawnPointPosition", &Spawner::useSpawnPointPosition);
  type.Field("useSpawnPointScale", &Spawner::useSpawnPointScale);
  // Registered through accessors, unlike the fields above, so that reads and writes go through the
  // methods.
  type.Property("LoopSpawning", &Spawner::LoopSpawning, &Spawner::SetLoopSpawning);
  type.Property("SpawnRate", &Spawner::SpawnRate, &Spawner::SetSpawnRate);
  // Overloads share one name and differ by parameters. The lambdas pick the overload, since the
  // bare address of Spawn would be ambiguous.
  type.Operation("Spawn", [](Spawner& s) { s.Spawn(); });
  type.Operation("Spawn", [](Spawner& s, engine::SceneObject* obj) { s.Spawn(obj); });
  type.Operation("Spawn", [](Spawner& s, int32_t amount) { s.Spawn(amount); });
  type.Operation("RandomSpawn", [](Spawner& s, int32_t chance) { s.RandomSpawn(chance); });
  type.Operation("SpawnAtPoint", [](Spawner& s, engine::SceneObject* placement) {
    // The method takes a reference, so a null placement is dropped here and no spawn follows.
    if (placement) s.SpawnAtPoint(*placement);
  });
  type.Operation("SpawnAtPoint", [](Spawner& s, engine::Vector3 position) { s.SpawnAtPoint(position); });
  type.Operation("SpawnAfterSeconds", [](Spawner& s, float seconds) { s.SpawnAfterSeconds(seconds); });
  type.Operation<&Spawner::SpawnAtPositions>("SpawnAtPositions");
  type.Operation("SetSpawnPoint", [](Spawner& s, engine::SceneObject* placement) {
    if (placement) s.SetSpawnPoint(*placement);
  });
  type.Operation("SetSpawnPoint", [](Spawner& s, engine::Vector3 position) { s.SetSpawnPoint(position); });
  type.ReadOnly("SpawnRotation", &Spawner::SpawnRotation);
  type.Operation("CleanUp", [](Spawner& s) { s.CleanUp(); });
  type.Operation("ContextChanged", [](Spawner& s, engine::Object* obj) { s.ContextChanged(obj); });
}

}  // namespace Quillon::Pooling
