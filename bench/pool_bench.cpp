// Spawning from a pool against making and destroying copies: 1,000 copies of
// a tile-like template (a hierarchy of 5 objects carrying 4 components, one of
// them hearing every spawn and kill) are spawned, placed and killed each
// iteration, then one frame runs. The baseline instantiates and destroys the
// same copies. BM_PoolToInstantiateRatio times both in one run, turn about:
// its counter "ratio" is instantiate time / pool time in processor time of the
// thread, each path in its steady state (goal: 20 or more), and "ratio_cold"
// the same for the first round of each turn, when the other path's turn has
// pushed this path's memory out of the caches.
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

// A turn of one path follows a turn of the other, which filled the caches
// with its own memory. Instantiating makes fresh copies and hardly notices;
// the pool's idle copies are its memory, and its first round after the other
// path's turn takes several times its steady time, settling over some five
// rounds. Timing a fixed number of rounds per turn would mix the two in a
// proportion set by that number. So the first round of a turn is timed on
// its own ("ratio_cold"), the next ones run untimed until the path has
// settled, and only then are rounds timed for the steady quotient ("ratio",
// what BM_PoolSpawnKill1000 and BM_InstantiateDestroy1000 measure apart).
constexpr int kSettleRounds = 5;
constexpr int kTimedRounds = 5;

struct TurnSeconds {
  double cold = 0;
  double steady = 0;
};

template <void (Fixture::*Iterate)()>
void Turn(Fixture& f, TurnSeconds& seconds) {
  double start = bench::ThreadSeconds();
  (f.*Iterate)();
  seconds.cold += bench::ThreadSeconds() - start;
  for (int i = 0; i < kSettleRounds; ++i) (f.*Iterate)();
  start = bench::ThreadSeconds();
  for (int i = 0; i < kTimedRounds; ++i) (f.*Iterate)();
  seconds.steady += bench::ThreadSeconds() - start;
}

// Both timed in the same run, turn about, so that the machine's load falls
// on both alike.
void BM_PoolToInstantiateRatio(benchmark::State& state) {
  Fixture f;
  TurnSeconds pooled, made;
  for (auto _ : state) {
    Turn<&Fixture::SpawnAndKill>(f, pooled);
    Turn<&Fixture::InstantiateAndDestroy>(f, made);
  }
  state.counters["ratio"] = made.steady / pooled.steady;
  state.counters["ratio_cold"] = made.cold / pooled.cold;
  const double turns = double(state.iterations());
  state.counters["pool_us"] = pooled.steady / turns / kTimedRounds * 1e6;
  state.counters["pool_cold_us"] = pooled.cold / turns * 1e6;
  state.counters["instantiate_us"] = made.steady / turns / kTimedRounds * 1e6;
  state.counters["instantiate_cold_us"] = made.cold / turns * 1e6;
}
BENCHMARK(BM_PoolToInstantiateRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
