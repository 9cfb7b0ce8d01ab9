// One level played headless by the automatic steering, frame by frame: the
// real row (pooled tiles scrolling, recycled and spawned), the character
// landing and steering, at 60 frames a second of game time, with the music
// and the hit sounds mixed on the test audio device as a headless run mixes
// them. Two levels: a long practice row built in code, and the shipped
// theme's last level loaded from content (with its four-track music, moving
// tiles, decoys and thorns), played again each time it ends (about 1,160
// frames a run); only the frames of a run are counted.
//   realtime_factor   simulated seconds per wall-clock second (goal: at least 1000)
//   allocs_per_frame  heap allocations per steady-state frame: the frames in
//                     which the character bounces along the row (goal: 0)
//   allocs_per_finish heap allocations per run from the shot to the end
//                     (the shot, the pins and the outcome; reported, no goal)
#include <algorithm>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/counting_allocator.h"
#include "engine/testing/headless_world.h"
#include "framework/core/asset_manager.h"
#include "game/run/level_run.h"
#include "game/run/player_autoplay.h"
#include "game/run/player_movement.h"
#include "game/run/scroll_theme.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;
constexpr int kFrames = 5000;         // the practice row: well inside it; the shipped level: about four runs
constexpr int kMaxRunFrames = 20000;  // a run that lasts longer has lost its way

// 200 entries of plain, sideways and empty slots, then the shot and the finish.
std::string Level() {
  const std::string pattern = "PPRPLEPRRPLLPEPR";
  std::string level;
  while (level.size() < 200) level += pattern;
  level.resize(200);
  return level + "SFFFFFFFF";
}

void BM_PlayOneLevel(benchmark::State& state) {
  engine::HeadlessWorld h{kFrame};
  AutoplayRun run(h.world(), Level());
  run.Open();
  h.Step();
  run.Start();
  for (int i = 0; i < kWarmUpFrames; ++i) {
    h.Step();
    run.AfterFrame();
  }
  const uint64_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    h.Step();
    run.AfterFrame();
    ++frames;
  }
  const uint64_t allocations = bench::AllocationCount() - before;
  if (run.Ended() && run.Outcome().outcome != "won")
    state.SkipWithError("the automatic steering lost the level");
  state.counters["allocs_per_frame"] = double(allocations) / double(frames);
  state.counters["realtime_factor"] =
      benchmark::Counter(double(frames) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayOneLevel)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

void BM_PlayShippedLevel(benchmark::State& state) {
  engine::HeadlessWorld h{kFrame};
  h->platform().dataPath = std::string(PROJECT_SOURCE_DIR) + "/content";
  Quillon::AssetManager::Initialize();
  std::string error;
  ScrollTheme* theme = LoadShippedTheme(error);
  if (!theme) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int32_t last = static_cast<int32_t>(theme->levels.size()) - 1;
  std::unique_ptr<AutoplayRun> run;
  auto startRun = [&] {
    run.reset();
    run = std::make_unique<AutoplayRun>(h.world(), *theme, LevelRunOptions{.level = last});
    run->Open();
    h.Step();
    run->Start();
    for (int i = 0; i < kWarmUpFrames; ++i) {
      h.Step();
      run->AfterFrame();
    }
  };
  // A whole run first: the effect pools and the row's lists reach their
  // working sizes in it, as they do in the first run of a session.
  startRun();
  for (int i = 0; i < kMaxRunFrames && !run->AfterFrame(); ++i) h.Step();
  startRun();
  uint64_t allocations = 0, finishAllocations = 0;
  int64_t frames = 0, steadyFrames = 0, runs = 0;
  bool lost = false;
  for (auto _ : state) {
    const uint64_t before = bench::AllocationCount();
    h.Step();
    const bool ended = run->AfterFrame();
    // The shot disables the character's movement: its frame and the ones after finish the run.
    const PlayerMovement* character = run->character();
    const bool bouncing = !ended && character && character->isActiveAndEnabled();
    (bouncing ? allocations : finishAllocations) += bench::AllocationCount() - before;
    ++frames;
    steadyFrames += bouncing;
    if (ended) {
      state.PauseTiming();
      lost = lost || run->Outcome().outcome != "won";
      ++runs;
      startRun();
      state.ResumeTiming();
    }
  }
  if (lost) state.SkipWithError("the automatic steering lost the level");
  state.counters["allocs_per_frame"] = double(allocations) / double(std::max<int64_t>(1, steadyFrames));
  state.counters["allocs_per_finish"] = double(finishAllocations) / double(std::max<int64_t>(1, runs));
  state.counters["realtime_factor"] =
      benchmark::Counter(double(frames) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayShippedLevel)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
