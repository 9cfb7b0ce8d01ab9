// Start-up of the framework spine with 1,000 keys: the start-up hook reads
// 1,000 authored key documents from the resources folder and registers them,
// the boot scene's asset manager announces assets-ready on its first frame,
// every key is initialised and OnKeysReady is raised.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/testing/headless_world.h"
#include "framework/core/application_manager.h"
#include "framework/core/asset_manager.h"
#include "framework/core/key.h"

namespace {
namespace fs = std::filesystem;

fs::path MakeResources(int keys) {
  std::string pattern = (fs::temp_directory_path() / "startup-bench-XXXXXX").string();
  fs::path root = mkdtemp(pattern.data());
  fs::create_directories(root / "resources");
  for (int i = 1; i <= keys; ++i) {
    std::ofstream(root / "resources" / ("key" + std::to_string(i) + ".json"))
        << R"({ "kind": "asset", "type": "Quillon::Key", "name": "Key )" << i << R"(", "fields": { "id": )"
        << i << " } }";
  }
  return root;
}

void BM_StartUpWith1000Keys(benchmark::State& state) {
  const fs::path root = MakeResources(1000);
  for (auto _ : state) {
    auto world = std::make_unique<engine::HeadlessWorld>();
    engine::HeadlessWorld& h = *world;
    h->platform().dataPath = root.string();
    Quillon::AssetManager::Initialize();
    engine::SceneObject& app = h.CreateObject("Application");
    app.AddComponent<Quillon::ApplicationManager>();
    app.AddComponent<Quillon::AssetManager>();
    h.Step();
    if (!Quillon::Key::ready() || Quillon::Key::AllKeys().size() != 1000)
      state.SkipWithError("start-up did not finish");
    state.PauseTiming();
    world.reset();  // the teardown is not start-up
    state.ResumeTiming();
  }
  fs::remove_all(root);
  state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_StartUpWith1000Keys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
