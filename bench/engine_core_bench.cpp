// Frame costs of the engine core: a scene of 1,000 objects with three
// components each, 1,000 routines resumed every frame, and callback lists
// against a plain loop over std::function. Heap allocations are counted with
// a replaced global allocator and reported per steady-state frame (must be 0).
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/counting_allocator.h"
#include "engine/core/callback_list.h"
#include "engine/net/http_service.h"
#include "engine/routine/routine.h"
#include "engine/testing/headless_world.h"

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

// Steps one frame per iteration and reports heap allocations per frame.
void MeasureFrames(benchmark::State& state, HeadlessWorld& h, int64_t itemsPerFrame) {
  uint64_t frames = 0;
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    h.Step();
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(bench::AllocationCount() - before) / double(frames);
  state.SetItemsProcessed(int64_t(frames) * itemsPerFrame);
}

void BM_Frame1000ObjectsThreeComponents(benchmark::State& state) {
  HeadlessWorld h(0.02f);
  h->Service<HttpService>();  // an idle HTTP service, handed over at the start of every frame
  BuildScene(h, 1000);
  MeasureFrames(state, h, 3000);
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
  MeasureFrames(state, h, 1000);
}
BENCHMARK(BM_Resume1000Routines);

// Invoking 10 handlers: through a callback list, and through a plain loop
// over std::function as the baseline.
template <class List>
void BM_ListOf10Handlers(benchmark::State& state) {
  List list;
  int sum = 0;
  for (int i = 0; i < 10; ++i) list.Subscribe([&sum](int v) { sum += v; });
  for (auto _ : state) {
    list.Invoke(1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10);
}
void BM_CallbackList10Handlers(benchmark::State& state) { BM_ListOf10Handlers<CallbackList<int>>(state); }
BENCHMARK(BM_CallbackList10Handlers);
void BM_AtomicCallbackList10Handlers(benchmark::State& state) {
  BM_ListOf10Handlers<AtomicCallbackList<int>>(state);
}
BENCHMARK(BM_AtomicCallbackList10Handlers);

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

}  // namespace

BENCHMARK_MAIN();
