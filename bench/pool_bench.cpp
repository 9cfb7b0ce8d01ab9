// Spawning from a pool against making and destroying copies: 1,000 copies of
// a tile-like template (a hierarchy of 5 objects carrying 4 components, one of
// them hearing every spawn and kill) are spawned, placed and killed each
// iteration, then one frame runs. The baseline instantiates and destroys the
// same copies. BM_PoolToInstantiateRatio times both in one run: its counter
// "ratio" is instantiate time / pool time in processor time of the thread
// (goal: 20 or more).
// "allocs_per_frame" counts heap allocations per iteration with a replaced
// global allocator (goal for the pool: 0).
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/counting_allocator.h"
#include "bench/thread_time.h"
#include "engine/testing/headless_world.h"
#include "framework/core/spawnable.h"
#include "framework/pooling/pool.h"
#include "framework/pooling/pool_manager.h"

namespace {
using namespace engine;
using Quillon::Pooling::Pool;
using Quillon::Pooling::Poolable;
using Quillon::Pooling::PoolManager;

constexpr int kCopies = 1000;

class TileBody : public ComponentOf<TileBody>, public Quillon::ISpawnable {
 public:
  int spawns = 0;
  float bounce = 0;
  void OnSpawn() override {
    ++spawns;
    bounce = 0;
  }
  void OnKill() override {}
  void Update() override { bounce += Time::DeltaTime(); }
};
class TileLook : public ComponentOf<TileLook> {
 public:
  Color color = Color::White();
  float glow = 0.5f;
};
class TileHit : public ComponentOf<TileHit> {
 public:
  Vector3 size{1, 0.2f, 1};
  void OnEnable() override { armed = true; }
  void OnDisable() override { armed = false; }
  bool armed = false;
};

Poolable& MakeTile(World& world) {
  SceneObject& root = world.objects().CreateTemplate("Tile");
  Poolable& poolable = root.AddComponent<Poolable>();
  root.AddComponent<TileBody>();
  const char* names[] = {"Top", "Edge", "Pin", "Score"};
  for (const char* name : names) {
    SceneObject& child = world.objects().CreateObject(name);
    child.SetParent(&root, false);
    if (child.GetName() == "Top") child.AddComponent<TileLook>();
    if (child.GetName() == "Edge") child.AddComponent<TileHit>();
  }
  return poolable;
}

// One world holds both paths (the pool registry is the current world's).
struct Fixture {
  HeadlessWorld h{0.02f};
  Poolable& tile = MakeTile(h.world());
  Pool& pool = MakePool();
  std::vector<Poolable*> spawned;
  std::vector<SceneObject*> made;

  Fixture() {
    spawned.reserve(kCopies);
    made.reserve(kCopies);
    for (int i = 0; i < 3; ++i) {  // past the first growth of the engine's buffers
      SpawnAndKill();
      InstantiateAndDestroy();
    }
  }
  Pool& MakePool() {
    SceneObject& object = h.CreateObject("Tiles");
    object.SetActive(false);
    Pool& made = object.AddComponent<Pool>();
    made.poolableTemplate = tile;
    made.desiredSize = kCopies;
    made.maxSize = kCopies;
    object.SetActive(true);
    return made;
  }
  void SpawnAndKill() {
    for (int i = 0; i < kCopies; ++i)
      spawned.push_back(PoolManager::Spawn(tile, Vector3{0, 0, float(i)}, Quaternion(1, 0, 0, 0)));
    for (Poolable* copy : spawned) copy->Kill();
    spawned.clear();
    h.Step();
  }
  void InstantiateAndDestroy() {
    World& world = h.world();
    for (int i = 0; i < kCopies; ++i)
      made.push_back(
          &world.objects().Instantiate(tile.gameObject(), Vector3{0, 0, float(i)}, Quaternion(1, 0, 0, 0)));
    for (SceneObject* copy : made) world.objects().Destroy(*copy);
    made.clear();
    h.Step();
  }
};

template <void (Fixture::*Iterate)()>
void Measure(benchmark::State& state) {
  Fixture f;
  uint64_t frames = 0;
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    (f.*Iterate)();
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(bench::AllocationCount() - before) / double(frames);
  state.SetItemsProcessed(int64_t(frames) * kCopies);
}

void BM_PoolSpawnKill1000(benchmark::State& state) { Measure<&Fixture::SpawnAndKill>(state); }
BENCHMARK(BM_PoolSpawnKill1000)->Unit(benchmark::kMicrosecond);

void BM_InstantiateDestroy1000(benchmark::State& state) { Measure<&Fixture::InstantiateAndDestroy>(state); }
BENCHMARK(BM_InstantiateDestroy1000)->Unit(benchmark::kMicrosecond);

template <void (Fixture::*Iterate)()>
double SecondsFor(Fixture& f, int rounds) {
  const double start = bench::ThreadSeconds();
  for (int i = 0; i < rounds; ++i) (f.*Iterate)();
  return bench::ThreadSeconds() - start;
}

// Both timed in the same run, alternating, so that the machine's load falls
// on both alike.
void BM_PoolToInstantiateRatio(benchmark::State& state) {
  Fixture f;
  double pooledSeconds = 0, madeSeconds = 0;
  for (auto _ : state) {
    pooledSeconds += SecondsFor<&Fixture::SpawnAndKill>(f, 5);
    madeSeconds += SecondsFor<&Fixture::InstantiateAndDestroy>(f, 5);
  }
  state.counters["ratio"] = madeSeconds / pooledSeconds;
}
BENCHMARK(BM_PoolToInstantiateRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
