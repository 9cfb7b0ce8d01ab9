// Costs of the type registry once names are resolved:
//  - an operation called through a resolved reaction entry against the same
//    call through a plain std::function (goal: within 3x), with no argument
//    and with a fixed int argument; BM_ReactionToStdFunctionRatio times both
//    in one run and reports the ratio;
//  - fields read by name through a bound member path (goal: no heap
//    allocation per read, counted with a replaced global allocator), and a
//    message sent by name to a small hierarchy for scale.
#include <chrono>
#include <functional>

#include <benchmark/benchmark.h>

#include "bench/counting_allocator.h"
#include "engine/reflect/member_path.h"
#include "engine/reflect/messages.h"
#include "engine/reflect/reaction_list.h"
#include "engine/reflect/type_builder.h"
#include "engine/testing/headless_world.h"

namespace bench {
using namespace engine;

class Target : public ComponentOf<Target> {
 public:
  int64_t hits = 0;
  float speed = 2.5f;
  Vector3 direction{1, 2, 3};
  std::string label = "a label too long for the small-string buffer";
  [[gnu::noinline]] void Hit() { ++hits; }
  [[gnu::noinline]] void Add(int32_t n) { hits += n; }
};

REFLECT_TYPE(Target, Component) {
  type.Field("speed", &Target::speed);
  type.Field("direction", &Target::direction);
  type.Field("label", &Target::label);
  type.Operation<&Target::Hit>("Hit");
  type.Operation<&Target::Add>("Add");
}

struct Fixture {
  HeadlessWorld h;
  Target& target = h.CreateObject("Target").AddComponent<Target>();
};

void BM_StdFunctionCall(benchmark::State& state) {
  Fixture f;
  std::function<void()> call = [&t = f.target] { t.Hit(); };
  for (auto _ : state) call();
  benchmark::DoNotOptimize(f.target.hits);
}
BENCHMARK(BM_StdFunctionCall);

void BM_ReactionEntryCall(benchmark::State& state) {
  Fixture f;
  ReactionList list;
  list.Add(f.target, "Hit");
  for (auto _ : state) list.Invoke();
  benchmark::DoNotOptimize(f.target.hits);
}
BENCHMARK(BM_ReactionEntryCall);

void BM_StdFunctionCallInt(benchmark::State& state) {
  Fixture f;
  std::function<void(int32_t)> call = [&t = f.target](int32_t n) { t.Add(n); };
  for (auto _ : state) call(3);
  benchmark::DoNotOptimize(f.target.hits);
}
BENCHMARK(BM_StdFunctionCallInt);

void BM_ReactionEntryCallFixedInt(benchmark::State& state) {
  Fixture f;
  ReactionList list;
  list.AddFixed(f.target, "Add", Value(int32_t{3}));
  for (auto _ : state) list.Invoke();
  benchmark::DoNotOptimize(f.target.hits);
}
BENCHMARK(BM_ReactionEntryCallFixedInt);

// Both calls timed in the same run; the counter "ratio" is reaction / std::function.
void BM_ReactionToStdFunctionRatio(benchmark::State& state) {
  Fixture f;
  std::function<void()> call = [&t = f.target] { t.Hit(); };
  ReactionList list;
  list.Add(f.target, "Hit");
  constexpr int kCalls = 200000;
  double direct = 0, reaction = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kCalls; ++i) call();
    auto t1 = Clock::now();
    for (int i = 0; i < kCalls; ++i) list.Invoke();
    auto t2 = Clock::now();
    direct += std::chrono::duration<double>(t1 - t0).count();
    reaction += std::chrono::duration<double>(t2 - t1).count();
  }
  benchmark::DoNotOptimize(f.target.hits);
  state.counters["ratio"] = reaction / direct;
  state.counters["direct_ns"] = direct * 1e9 / (double(state.iterations()) * kCalls);
  state.counters["reaction_ns"] = reaction * 1e9 / (double(state.iterations()) * kCalls);
}
BENCHMARK(BM_ReactionToStdFunctionRatio)->Unit(benchmark::kMillisecond);

// Reads a field by a path resolved once; reports heap allocations per read.
void ReadField(benchmark::State& state, const char* field) {
  Fixture f;
  BoundMember member(f.target, *MemberPath::Resolve(*TypeRegistry::Global().Find<Target>(), field));
  Value value;
  member.Read(value);  // the Value takes the field's kind and size once
  const uint64_t before = AllocationCount();
  for (auto _ : state) {
    member.Read(value);
    benchmark::DoNotOptimize(value);
  }
  state.counters["allocs_per_read"] = double(AllocationCount() - before) / double(state.iterations());
}
void BM_ReadFloatField(benchmark::State& state) { ReadField(state, "speed"); }
void BM_ReadVector3Field(benchmark::State& state) { ReadField(state, "direction"); }
void BM_ReadStringField(benchmark::State& state) { ReadField(state, "label"); }
BENCHMARK(BM_ReadFloatField);
BENCHMARK(BM_ReadVector3Field);
BENCHMARK(BM_ReadStringField);

void BM_DirectFloatRead(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    float v = f.target.speed;
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_DirectFloatRead);

// A resolved message broadcast to 10 objects with one Target each.
void BM_BroadcastMessage10Objects(benchmark::State& state) {
  HeadlessWorld h;
  SceneObject& root = h.CreateObject("Root");
  root.AddComponent<Target>();
  for (int i = 0; i < 9; ++i) {
    SceneObject& child = h.CreateObject("Child");
    child.SetParent(&root);
    child.AddComponent<Target>();
  }
  Message hit("Hit");
  for (auto _ : state) benchmark::DoNotOptimize(hit.Send(root, MessageReach::Broadcast));
}
BENCHMARK(BM_BroadcastMessage10Objects);

}  // namespace bench

BENCHMARK_MAIN();
