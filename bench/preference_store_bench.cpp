// Cost of the preference store's three everyday calls on the SQLite store:
// a set that changes the entry (one transaction committed to the write-ahead
// log, not synced), a set of the value the entry already holds (answered
// from memory) and a get. The in-memory store runs the same calls as the
// baseline. SyncAfterSet is a set followed by the sync that the engine runs
// at pause, focus loss, quit, explicit saves and at most every few seconds.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "engine/storage/memory_preference_store.h"
#include "engine/storage/sqlite_preference_store.h"

namespace {

// A fresh store in a scratch folder that is removed with it.
class ScratchStore {
 public:
  explicit ScratchStore(bool onDisk) {
    std::string pattern = (std::filesystem::temp_directory_path() / "prefs-bench-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) folder_ = made;
    if (onDisk) {
      store_ = std::make_unique<engine::SqlitePreferenceStore>(engine::PreferenceStoreFile(folder_));
    } else {
      store_ = std::make_unique<engine::MemoryPreferenceStore>();
    }
    // A store of realistic size: a few hundred saved values.
    for (int i = 0; i < 300; ++i) store_->SetInt("Score" + std::to_string(i), i);
  }
  ~ScratchStore() {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  engine::PreferenceStore& operator*() { return *store_; }

 private:
  std::string folder_;
  std::unique_ptr<engine::PreferenceStore> store_;
};

void SetNewValue(benchmark::State& state) {
  ScratchStore store(state.range(0) != 0);
  int32_t value = 1000;
  for (auto _ : state) {
    bool ok = (*store).SetInt("Score42", ++value);
    benchmark::DoNotOptimize(ok);
  }
}

void SetSameValue(benchmark::State& state) {
  ScratchStore store(state.range(0) != 0);
  (*store).SetInt("Score42", 7);
  for (auto _ : state) {
    bool ok = (*store).SetInt("Score42", 7);
    benchmark::DoNotOptimize(ok);
  }
}

void GetValue(benchmark::State& state) {
  ScratchStore store(state.range(0) != 0);
  for (auto _ : state) {
    int32_t value = (*store).GetInt("Score42", -1);
    benchmark::DoNotOptimize(value);
  }
}

void SyncAfterSet(benchmark::State& state) {
  ScratchStore store(state.range(0) != 0);
  int32_t value = 1000;
  for (auto _ : state) {
    bool ok = (*store).SetInt("Score42", ++value) && (*store).Sync();
    benchmark::DoNotOptimize(ok);
  }
}

// Argument: 0 = in-memory baseline, 1 = SQLite store on disk.
BENCHMARK(SetNewValue)->ArgName("sqlite")->Arg(0)->Arg(1);
BENCHMARK(SetSameValue)->ArgName("sqlite")->Arg(0)->Arg(1);
BENCHMARK(GetValue)->ArgName("sqlite")->Arg(0)->Arg(1);
BENCHMARK(SyncAfterSet)->ArgName("sqlite")->Arg(1);

}  // namespace

BENCHMARK_MAIN();
