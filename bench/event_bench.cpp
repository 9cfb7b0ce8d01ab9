// Raising a global event against calling the same handlers yourself: N
// handler records (EventHandlerBasic, as components embed them, each with one
// reaction that adds to a counter) are registered under one event, and a
// raise without argument and one with an integer argument reach them all.
// Two baselines, in the same process:
// - BM_HandlerLoop: a loop of std::function calls over the same N handlers
//   (each calls its handler's InvokeEvent, as a list of the handlers would);
// - BM_StdFunctionLoop: a loop of std::function calls over the N reactions
//   themselves (no handler records at all).
// BM_RaiseToLoopRatio/N times the raise and both loops in one run,
// alternating, in processor time of the thread: its counter "ratio" is raise
// time / handler-loop time (goal: 1.5 or less), "ratio_to_reactions" raise
// time / reaction-loop time.
// "allocs_per_raise" counts heap allocations per raise (or per display
// update) with a replaced global allocator (goal: 0).
#include <functional>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/counting_allocator.h"
#include "bench/thread_time.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/text.h"
#include "framework/events/event_handlers.h"
#include "framework/events/global_event.h"
#include "framework/ui/ui_display.h"

namespace {
using namespace engine;
using Quillon::Events::EventHandlerBasic;
using Quillon::Events::GlobalEvent;

// The handlers' common work: what each reaction does with a raise.
struct Sink {
  int64_t total = 0;
  void Take(const Value& value) {
    const int32_t* n = value.TryGet<int32_t>();
    total += n ? *n : 1;
  }
};

struct Fixture {
  HeadlessWorld h;
  GlobalEvent event{"Raised", 1};
  Sink sink;
  SceneObject& owner = h.CreateObject("Listener");
  std::vector<std::unique_ptr<EventHandlerBasic>> handlers;
  std::vector<std::function<void()>> handlerLoop;
  std::vector<std::function<void(const Value&)>> loop;

  explicit Fixture(int count) {
    event.debug = false;  // no call record, no report
    for (int i = 0; i < count; ++i) {
      auto reaction = [this](const Value& value) { sink.Take(value); };
      auto& handler = handlers.emplace_back(std::make_unique<EventHandlerBasic>(&event));
      handler->Initialize(owner, {reaction});
      handlerLoop.emplace_back([h = handler.get()] { h->InvokeEvent(); });
      loop.emplace_back(reaction);
    }
  }
  void Raise() { event.InvokeGlobal(); }
  void RaiseWithArgument() { event.InvokeGlobal(int32_t{3}); }
  void HandlerLoop() {
    for (auto& call : handlerLoop) call();
  }
  void Loop() {
    const Value none;
    for (auto& call : loop) call(none);
  }
};

template <void (Fixture::*Iterate)()>
void Measure(benchmark::State& state) {
  Fixture f(int(state.range(0)));
  (f.*Iterate)();  // past any first-use growth
  uint64_t raises = 0;
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    (f.*Iterate)();
    ++raises;
  }
  state.counters["allocs_per_raise"] = double(bench::AllocationCount() - before) / double(raises);
  benchmark::DoNotOptimize(f.sink.total);
  state.SetItemsProcessed(int64_t(raises) * state.range(0));
}

void BM_Raise(benchmark::State& state) { Measure<&Fixture::Raise>(state); }
BENCHMARK(BM_Raise)->Arg(1)->Arg(10)->Arg(100);

void BM_RaiseWithArgument(benchmark::State& state) { Measure<&Fixture::RaiseWithArgument>(state); }
BENCHMARK(BM_RaiseWithArgument)->Arg(1)->Arg(10)->Arg(100);

void BM_HandlerLoop(benchmark::State& state) { Measure<&Fixture::HandlerLoop>(state); }
BENCHMARK(BM_HandlerLoop)->Arg(1)->Arg(10)->Arg(100);

void BM_StdFunctionLoop(benchmark::State& state) { Measure<&Fixture::Loop>(state); }
BENCHMARK(BM_StdFunctionLoop)->Arg(1)->Arg(10)->Arg(100);

template <void (Fixture::*Iterate)()>
double SecondsFor(Fixture& f, int rounds) {
  const double start = bench::ThreadSeconds();
  for (int i = 0; i < rounds; ++i) (f.*Iterate)();
  return bench::ThreadSeconds() - start;
}

// Both timed in the same run, alternating, so that the machine's load falls
// on both alike; each round makes about 100,000 handler calls.
void BM_RaiseToLoopRatio(benchmark::State& state) {
  Fixture f(int(state.range(0)));
  const int rounds = int(100000 / state.range(0));
  double raiseSeconds = 0, handlerSeconds = 0, reactionSeconds = 0;
  for (auto _ : state) {
    raiseSeconds += SecondsFor<&Fixture::Raise>(f, rounds);
    handlerSeconds += SecondsFor<&Fixture::HandlerLoop>(f, rounds);
    reactionSeconds += SecondsFor<&Fixture::Loop>(f, rounds);
  }
  benchmark::DoNotOptimize(f.sink.total);
  state.counters["ratio"] = raiseSeconds / handlerSeconds;
  state.counters["ratio_to_reactions"] = raiseSeconds / reactionSeconds;
}
BENCHMARK(BM_RaiseToLoopRatio)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(50);

// A number display shown a new value each time, as a score display is.
void BM_NumberDisplayUpdate(benchmark::State& state) {
  HeadlessWorld h;
  SceneObject& object = h.CreateObject("Score");
  object.AddComponent<Text>();
  auto& display = object.AddComponent<Quillon::UI::UIDisplay>();
  display.format = "{0:#,##0}";
  display.SetDisplayText(Quillon::Formatting::Number(1234567));  // the longest text shown
  int32_t value = 0;
  uint64_t updates = 0;
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    display.SetDisplayText(Quillon::Formatting::Number(value));
    value = (value + 7919) % 1000000;
    ++updates;
  }
  state.counters["allocs_per_raise"] = double(bench::AllocationCount() - before) / double(updates);
}
BENCHMARK(BM_NumberDisplayUpdate);

}  // namespace

BENCHMARK_MAIN();
