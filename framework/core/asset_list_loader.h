#pragma once
// Loads the asset bundles that the asset lists and the manifest name, in the
// asset manager's order: the asset lists (local file, then the server), the
// manifest (server, else the one installed with the application), then every
// bundle of the manifest with its dependencies first, each from the server
// through the device cache or else from the application's read-only data.
// Server failures fall back to the local data with a logged message; a
// missing local manifest, or a bundle found nowhere, stops loading with an
// error.
//
// Server layout (an external interface): <baseURL>/Android/AssetList.json,
// the manifest bundle <baseURL>/Android/Android and every bundle at
// <baseURL>/Android/<path>. The read-only data folder has the same layout
// below AssetBundleDirectory.
//
// The loader runs on the main thread: transfers finish through the
// HttpClient's Poll, and in debug mode the visible pauses between steps are
// waits that the owner provides (`pause`). It is an ITask under "Loading",
// so the asset manager can show its progress.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/bundle_archive.h"
#include "engine/assets/bundle_cache.h"
#include "engine/assets/bundle_manifest.h"
#include "engine/net/http_client.h"
#include "framework/core/asset_list.h"
#include "framework/core/loading_task.h"

namespace Quillon {

// The folder of downloaded bundles inside the persistent data folder.
inline constexpr std::string_view BUNDLE_CACHE_FOLDER = "BundleCache";

struct AssetListLoaderSettings {
  std::string baseURL;                         // the bundle server's base address
  std::filesystem::path assetListDirectory;    // persistent data: AssetList.json
  std::filesystem::path assetBundleDirectory;  // read-only data: Android/...
  bool debug = false;                          // pauses between steps (see `pause`)
  bool forceClearCache = false;                // empty the device cache first
  bool forceOffline = false;                   // never contact the server
  std::string patchVariant = ".patch";
  engine::HttpRequestOptions http;  // timeouts and size cap of every download
};

struct LoadedBundle {
  std::string path;                    // the bundle's name
  AssetBundleInformation information;  // its server entry (or the default one)
  std::shared_ptr<const engine::BundleArchive> archive;
  bool isPatch = false;  // variant == patchVariant
};

class AssetListLoader : public ITask {
 public:
  // Waits `seconds` of game time, then calls `resume` (on the main thread).
  using PauseFunction = std::function<void(float seconds, std::function<void()> resume)>;

  AssetListLoader(AssetListLoaderSettings settings, engine::HttpClient& client, engine::BundleCache& cache);
  // Abandons a transfer in flight; no callback runs afterwards.
  ~AssetListLoader() override;
  AssetListLoader(const AssetListLoader&) = delete;
  AssetListLoader& operator=(const AssetListLoader&) = delete;

  // Called once per bundle after its dependencies, to take in its assets.
  std::function<void(const LoadedBundle&)> onBundle;
  // Called once at the end: true when every bundle loaded (the local list is
  // saved by then), false after the error that stopped loading.
  std::function<void(bool ok)> onFinished;
  // Used in debug mode only; without it the steps follow each other at once.
  PauseFunction pause;

  // Starts loading (once). Work continues from the client's Poll.
  void Start();

  bool Running() const { return phase_ != Phase::Idle && !Finished(); }
  bool Finished() const { return phase_ == Phase::Done || phase_ == Phase::Failed; }
  bool Succeeded() const { return phase_ == Phase::Done; }
  const std::string& Error() const { return error_; }

  const AssetList& LocalUpdateList() const { return localUpdateList_; }
  const AssetList& ServerUpdateList() const { return serverUpdateList_; }
  const engine::BundleManifest& Manifest() const { return manifest_; }
  // Every loaded bundle, patch or not, by name.
  const std::map<std::string, std::shared_ptr<const engine::BundleArchive>, std::less<>>& Patches() const {
    return patches_;
  }

  // ITask
  std::string TaskKey() const override { return std::string(TaskObserver::LOADING_GENERIC); }
  std::string TaskMessage() const override { return taskMessage_; }
  int TotalTasks() const override { return totalTasks_; }
  int CompletedTasks() const override { return completedTasks_; }

  // Addresses and files, for messages and tests.
  std::string ServerUrl(std::string_view path) const;
  std::filesystem::path LocalBundlePath(std::string_view path) const;
  std::filesystem::path AssetListPath() const;

 private:
  enum class Phase {
    Idle,
    LocalList,
    ServerList,
    ServerManifest,
    LocalManifest,
    Bundles,
    Save,
    Waiting,
    Done,
    Failed
  };
  enum class Stage { Start, Local, Dependencies, Handle };
  struct Frame {
    std::string path;
    AssetBundleInformation information;
    std::shared_ptr<const engine::BundleArchive> archive;
    Stage stage = Stage::Start;
    size_t nextDependency = 0;
  };

  void Advance();
  bool Step();  // false when waiting or finished
  bool StepBundles();
  bool StepFrame();
  // Goes on to `next`: at once (true) or after a debug pause (false).
  bool Continue(Phase next, float pauseSeconds);
  // From a callback: continue with `next` after an optional debug pause.
  void Resume(Phase next, float pauseSeconds);
  void Fail(std::string message);

  void ReadLocalList();
  void RequestServerList();
  void RequestServerManifest();
  void RequestBundle();

  AssetListLoaderSettings settings_;
  engine::HttpClient& client_;
  engine::BundleCache& cache_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  Phase phase_ = Phase::Idle;
  bool advancing_ = false;
  bool again_ = false;
  engine::HttpRequestId transfer_ = 0;
  std::string error_;

  std::string taskMessage_;
  int totalTasks_ = 0;
  int completedTasks_ = 0;

  AssetList localUpdateList_;
  AssetList serverUpdateList_;
  engine::BundleManifest manifest_;
  std::map<std::string, std::shared_ptr<const engine::BundleArchive>, std::less<>> patches_;

  bool bundlesCounted_ = false;
  std::vector<std::string> bundleNames_;
  size_t nextBundle_ = 0;
  std::vector<Frame> stack_;  // the bundle being loaded and the ones waiting on its dependencies
};

}  // namespace Quillon
