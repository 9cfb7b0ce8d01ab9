// Frame costs of the engine core: a scene of 1,000 objects with three
// components each, 1,000 routines resumed every frame, and callback lists
// against a plain loop over std::function. Heap allocations are counted with
// a replaced global allocator and reported per steady-state frame (must be 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/net/http_client.h"
#include "engine/routine/routine.h"
#include "engine/testing/headless_world.h"

namespace {
std::atomic<uint64_t> g_allocations{0};
}

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {
using namespace engine;

class Spinner : public ComponentOf<Spinner> {
 public:
  float speed = 90;
  void Update() override { transform().Rotate({0, speed * Time::DeltaTime(), 0}); }
};
class Mover : public ComponentOf<Mover> {
 public:
  Vector3 velocity{0, 0, -1};
  void FixedUpdate() override { transform().Translate(velocity * Time::DeltaTime()); }
};
class Counter : public ComponentOf<Counter> {
 public:
  int frames = 0;
  void LateUpdate() override { ++frames; }
};

void BuildScene(HeadlessWorld& h, int objects) {
  for (int i = 0; i < objects; ++i) {
    SceneObject& o = h.CreateObject("Tile");
    o.AddComponent<Spinner>();
    o.AddComponent<Mover>();
    o.AddComponent<Counter>();
  }
  h.Step(3);  // past Start and the first frames' growth of internal buffers
}

void BM_Frame1000ObjectsThreeComponents(benchmark::State& state) {
  HeadlessWorld h(0.02f);
  HttpClient idleClient;  // polled each frame, as the asset manager's is
  BuildScene(h, 1000);
  uint64_t frames = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    h.Step();
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(frames);
  state.SetItemsProcessed(int64_t(frames) * 3000);
}
BENCHMARK(BM_Frame1000ObjectsThreeComponents);

class Host : public ComponentOf<Host> {};

Routine Forever(int* counter) {
  for (;;) {
    ++*counter;
    co_await NextFrame{};
  }
}

void BM_Resume1000Routines(benchmark::State& state) {
  HeadlessWorld h(0.02f);
  Host& host = h.CreateObject("Host").AddComponent<Host>();
  int counter = 0;
  for (int i = 0; i < 1000; ++i) host.StartRoutine(Forever(&counter));
  h.Step(3);
  uint64_t frames = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    h.Step();
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(frames);
  state.SetItemsProcessed(int64_t(frames) * 1000);
}
BENCHMARK(BM_Resume1000Routines);

void BM_CallbackList10Handlers(benchmark::State& state) {
  CallbackList<int> list;
  int sum = 0;
  for (int i = 0; i < 10; ++i) list.Subscribe([&sum](int v) { sum += v; });
  for (auto _ : state) {
    list.Invoke(1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10);
}
BENCHMARK(BM_CallbackList10Handlers);

void BM_StdFunctionLoop10Handlers(benchmark::State& state) {
  std::vector<std::function<void(int)>> handlers;
  int sum = 0;
  for (int i = 0; i < 10; ++i) handlers.emplace_back([&sum](int v) { sum += v; });
  for (auto _ : state) {
    for (auto& f : handlers) f(1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10);
}
BENCHMARK(BM_StdFunctionLoop10Handlers);

void BM_AtomicCallbackList10Handlers(benchmark::State& state) {
  AtomicCallbackList<int> list;
  int sum = 0;
  for (int i = 0; i < 10; ++i) list.Subscribe([&sum](int v) { sum += v; });
  for (auto _ : state) {
    list.Invoke(1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10);
}
BENCHMARK(BM_AtomicCallbackList10Handlers);

}  // namespace

BENCHMARK_MAIN();
