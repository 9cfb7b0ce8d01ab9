// Physics costs per fixed step (50 Hz, one step per frame): 500 static box
// colliders with 50 bodies falling on them, the same with 100 of the
// statics moving every frame (scrolling pooled tiles), 100 pooled
// colliders and 20 pooled bodies (pins) switched off and on every frame. Heap allocations of our code
// are counted with the replaced global allocator and reported per step
// (allocs_per_step, must be 0 in the steady state; Bullet's own aligned
// allocator is not counted). Also the non-allocating queries.
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/counting_allocator.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/headless_world.h"

namespace {
using namespace engine;

constexpr float kStep = 0.02f;

struct Arena {
  HeadlessWorld h{kStep};
  std::vector<SceneObject*> statics;
  std::vector<Rigidbody*> bodies;

  // A 20 × 20 floor of tiles and 100 posts, then 50 bodies above them.
  Arena() {
    for (int i = 0; i < 400; ++i)
      statics.push_back(&Box({(i % 20) * 2.0f - 19, -0.5f, (i / 20) * 2.0f - 19}, {2, 1, 2}));
    for (int i = 0; i < 100; ++i)
      statics.push_back(&Box({(i % 10) * 4.0f - 18, 1, (i / 10) * 4.0f - 18}, {0.5f, 2, 0.5f}));
    for (int i = 0; i < 50; ++i) {
      SceneObject& o = h.CreateObject("Body");
      o.transform().SetPosition({(i % 7) * 3.0f - 9, 3.0f + i * 0.3f, (i / 7) * 3.0f - 9});
      if (i % 2) o.AddComponent<SphereCollider>().radius = 0.4f;
      else o.AddComponent<BoxCollider>().size = {0.6f, 0.6f, 0.6f};
      bodies.push_back(&o.AddComponent<Rigidbody>());
    }
  }
  SceneObject& Box(Vector3 position, Vector3 size) {
    SceneObject& o = h.CreateObject("Static");
    o.transform().SetPosition(position);
    o.AddComponent<BoxCollider>().size = size;
    return o;
  }
  // Throws every body up again, so that the measured steps keep colliding
  // instead of sleeping.
  void Relaunch(int round) {
    for (size_t i = 0; i < bodies.size(); ++i) {
      bodies[i]->SetVelocity(
          {float(int(i % 5) - 2), 6.0f + float((i + size_t(round)) % 4), float(int(i % 3) - 1)});
      bodies[i]->WakeUp();
    }
  }
};

template <class PerStep>
void MeasureSteps(benchmark::State& state, Arena& arena, PerStep&& perStep) {
  // Two rounds of falling and landing first, past the growth of buffers.
  for (int round = 0; round < 2; ++round) {
    arena.Relaunch(round);
    for (uint64_t step = 0; step < 100; ++step) {
      perStep(step);
      arena.h.Step();
    }
  }
  uint64_t steps = 0;
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    if (steps % 100 == 0) arena.Relaunch(int(steps / 100));
    perStep(steps);
    arena.h.Step();
    ++steps;
  }
  state.counters["allocs_per_step"] = double(bench::AllocationCount() - before) / double(steps);
  state.SetItemsProcessed(int64_t(steps));
}

void BM_Step500Statics50Bodies(benchmark::State& state) {
  Arena arena;
  MeasureSteps(state, arena, [](uint64_t) {});
}
BENCHMARK(BM_Step500Statics50Bodies);

void BM_Step500Statics50BodiesWith100Moving(benchmark::State& state) {
  Arena arena;
  MeasureSteps(state, arena, [&](uint64_t step) {
    const float dz = step % 200 < 100 ? 0.05f : -0.05f;  // back and forth, as scrolled tiles
    for (size_t i = 0; i < 100; ++i) arena.statics[i]->transform().Translate({0, 0, dz}, true);
  });
}
BENCHMARK(BM_Step500Statics50BodiesWith100Moving);

void BM_Toggle100PooledCollidersPerStep(benchmark::State& state) {
  Arena arena;
  std::vector<SceneObject*> pooled;
  for (int i = 0; i < 100; ++i) {
    pooled.push_back(&arena.Box({(i % 10) * 1.5f - 7, 8, (i / 10) * 1.5f - 7}, {1, 0.2f, 1}));
    if (i % 2) pooled.back()->SetActive(false);
  }
  MeasureSteps(state, arena, [&](uint64_t) {
    for (SceneObject* o : pooled) o->SetActive(!o->activeSelf());  // half leave, half come back
  });
}
BENCHMARK(BM_Toggle100PooledCollidersPerStep);

void BM_Toggle20PooledBodiesPerStep(benchmark::State& state) {
  // Pins (a capsule and a body) on pooled finish tiles: half leave, half come back.
  Arena arena;
  std::vector<SceneObject*> pins;
  for (int i = 0; i < 20; ++i) {
    SceneObject& o = arena.h.CreateObject("Pin");
    o.transform().SetPosition({(i % 5) * 0.5f - 1, 0, (i / 5) * 0.5f + 12});
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.radius = 0.15f;
    capsule.height = 1;
    capsule.center = {0, 0.5f, 0};
    o.AddComponent<Rigidbody>();
    if (i % 2) o.SetActive(false);
    pins.push_back(&o);
  }
  MeasureSteps(state, arena, [&](uint64_t) {
    for (SceneObject* o : pins) o->SetActive(!o->activeSelf());
  });
}
BENCHMARK(BM_Toggle20PooledBodiesPerStep);

void BM_QueriesNonAlloc(benchmark::State& state) {
  Arena arena;
  arena.h.Step(100);
  RaycastHit hits[16];
  Collider* found[16];
  int total = 0;
  total +=
      Physics::SphereCastNonAlloc({-20, 1, -10}, 0.5f, {1, 0, 0}, hits, 50);  // grows the hit buffer once
  const uint64_t before = bench::AllocationCount();
  uint64_t rounds = 0;
  for (auto _ : state) {
    total += Physics::RaycastNonAlloc({{-20, 0.5f, -18}, {1, 0, 0}}, hits, 50);
    total += Physics::SphereCastNonAlloc({-20, 1, -10}, 0.5f, {1, 0, 0}, hits, 50);
    total += Physics::OverlapSphereNonAlloc({0, 0, 0}, 3, found);
    ++rounds;
  }
  benchmark::DoNotOptimize(total);
  state.counters["allocs_per_round"] = double(bench::AllocationCount() - before) / double(rounds);
  state.SetItemsProcessed(int64_t(rounds) * 3);
}
BENCHMARK(BM_QueriesNonAlloc);

}  // namespace

BENCHMARK_MAIN();
