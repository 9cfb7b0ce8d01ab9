// The tile row at full speed: a generated layout of 200 entries (plain tiles
// with a pillar, every fifth slot empty) scrolls at the theme's base speed
// plus the whole speed rise, one benchmark iteration per 60 Hz frame, for
// 10,000 frames. When the row has run out it is generated again (outside the
// timing and the count). Time per iteration is the CPU cost of a frame of the
// row; "allocs_per_frame" counts heap allocations per frame once the row is
// going (goal: 0).
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/counting_allocator.h"
#include "engine/testing/headless_world.h"
#include "framework/core/template_connection.h"
#include "framework/pooling/pool.h"
#include "game/run/music_beat.h"
#include "game/run/scroll_map.h"
#include "game/run/scroll_map_generator.h"
#include "game/run/scroll_theme.h"
#include "game/run/scroll_tile.h"

namespace {
using Quillon::Pooling::Pool;
using Quillon::Pooling::Poolable;

constexpr int kEntries = 200;
constexpr int kFrames = 10000;

struct Row {
  engine::HeadlessWorld h;
  Quillon::TemplateConnection plain{"Plain", 1}, empty{"Empty", 2};
  ScrollMap level;
  ScrollTheme theme{"Theme", 3};
  ScrollMapGenerator* generator = nullptr;

  Row() {
    MakeKind(plain, "PlainTile", false);
    MakeKind(empty, "EmptyTile", true);
    for (int i = 0; i < kEntries; ++i) level.map.emplace_back(i % 5 == 4 ? &empty : &plain);
    level.SetName("Bench");
    theme.scrollSpeed = 2;
    theme.levels = {&level};
    engine::SceneObject& object = h.CreateObject("Generator");
    object.SetActive(false);
    object.transform().SetPosition({0, 0, -10});
    generator = &object.AddComponent<ScrollMapGenerator>();
    generator->generationPoint = {0, 0, 60};
    generator->size = {10, 10, 2};
    generator->emptyTile = &empty;
    generator->Theme = &theme;
    generator->Map = &level;
    object.SetActive(true);
    level.OpenGame();
    generator->Generate();
    level.StartGame();
    MusicBeat().Invoke();
    generator->IncreaseScrollSpeed(1000);  // up to the limit: full speed
  }

  void MakeKind(Quillon::TemplateConnection& kind, const char* name, bool isEmpty) {
    engine::SceneObject& root = h->objects().CreateTemplate(name);
    root.AddComponent<Poolable>();
    ScrollTile& tile = root.AddComponent<ScrollTile>();
    engine::SceneObject& pillar = h->objects().CreateObject("Pillar");
    pillar.SetParent(&root, false);
    tile.pillar = &pillar;
    kind.SetTemplate(&root);
    if (isEmpty) kind.SetData(ScrollMapGenerator::EMPTY_KEY, true);
    engine::SceneObject& poolObject = h.CreateObject(std::string(name) + " Pool");
    poolObject.SetActive(false);
    Pool& pool = poolObject.AddComponent<Pool>();
    pool.poolableTemplate = root.GetComponent<Poolable>();
    pool.desiredSize = pool.maxSize = 40;
    poolObject.SetActive(true);
  }

  bool RanOut() const { return generator->index >= level.Size() && generator->tiles.size() < 3; }
  void Again() {
    generator->Next();
    generator->IncreaseScrollSpeed(1000);
  }
};

void BM_RowAtFullSpeed(benchmark::State& state) {
  Row row;
  row.h.Step(120);  // the row is going: pools filled, the pass buffer grown
  uint64_t allocations = 0;
  int64_t frames = 0;
  int64_t regenerations = 0;
  for (auto _ : state) {
    const uint64_t before = bench::AllocationCount();
    row.h.Step();
    allocations += bench::AllocationCount() - before;
    ++frames;
    if (row.RanOut()) {
      state.PauseTiming();
      row.Again();
      row.h.Step();
      ++regenerations;
      state.ResumeTiming();
    }
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["speed"] = row.generator->scrollSpeed;
  state.counters["regenerations"] = static_cast<double>(regenerations);
  state.counters["objects"] = static_cast<double>(ScrollMapGenerator::scrollObjects().size());
}
BENCHMARK(BM_RowAtFullSpeed)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
