#pragma once
// Loads the asset bundles that the asset lists and the manifest name, as one
// routine that follows the asset-loading rules step by step:
//   1. the asset lists: the local file, then the server's (else the local
//      one stands in for it);
//   2. the manifest: the server's through the device cache, else the one
//      installed with the application;
//   3. every bundle of the manifest, each fetched before its dependencies and
//      handed over after them: from the server through the device cache,
//      else from the application's read-only data.
// Server failures fall back to the local data with a logged message; a
// missing local manifest, or a bundle found nowhere, stops loading with an
// error. The local list is saved at the end.
//
// A stalled server cannot hold loading for long: every request has the
// low-speed limit of its options, and the server phase as a whole has a
// deadline (`serverDeadline`, real time from the first request). A request
// gets at most the time that is left; once it is used up the server is not
// asked again, and the rest loads from the device cache and the read-only
// data with the same logged fallbacks.
//
// Server layout (an external interface): <baseURL>/Android/AssetList.json,
// the manifest bundle <baseURL>/Android/Android and every bundle at
// <baseURL>/Android/<path>. The read-only data folder has the same layout
// below AssetBundleDirectory.
//
// Load() runs as a routine on a host component (the asset manager awaits it
// in its first-frame routine). Stopping it, or destroying its host, cancels
// the transfer in flight and hands nothing more over. It is an ITask under
// "Loading", so the asset manager can show its progress.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/bundle_archive.h"
#include "engine/assets/bundle_cache.h"
#include "engine/assets/bundle_manifest.h"
#include "engine/net/bundle_download.h"
#include "engine/net/http_service.h"
#include "engine/routine/routine.h"
#include "framework/core/asset_list.h"
#include "framework/core/loading_task.h"

namespace Quillon {

// The folder of downloaded bundles inside the persistent data folder.
inline constexpr std::string_view kBundleCacheFolder = "BundleCache";

struct AssetListLoaderSettings {
  std::string baseURL;                         // the bundle server's base address
  std::filesystem::path assetListDirectory;    // persistent data: AssetList.json
  std::filesystem::path assetBundleDirectory;  // read-only data: Android/...
  bool debug = false;                          // visible pauses between steps (game time)
  bool forceClearCache = false;                // empty the device cache first
  bool forceOffline = false;                   // never contact the server
  std::string patchVariant = ".patch";
  engine::HttpRequestOptions http;  // timeouts, low-speed limit and size cap of every download
  // The longest the server phase may take in all, in real time; 0 for no limit.
  std::chrono::milliseconds serverDeadline{60'000};
};

struct LoadedBundle {
  std::string path;                    // the bundle's name
  AssetBundleInformation information;  // its server entry (or the default one)
  std::shared_ptr<const engine::BundleArchive> archive;
  bool isPatch = false;  // variant == patchVariant
};

class AssetListLoader : public ITask {
 public:
  AssetListLoader(AssetListLoaderSettings settings, engine::HttpService& http, engine::BundleCache& cache);
  AssetListLoader(const AssetListLoader&) = delete;
  AssetListLoader& operator=(const AssetListLoader&) = delete;

  // Called once per bundle after its dependencies, to take in its assets.
  std::function<void(const LoadedBundle&)> onBundle;

  // The whole load; run it once per loader. The loader, `http` and `cache`
  // must outlive the routine.
  engine::Routine Load();

  bool Finished() const { return finished_; }
  // Every bundle loaded and the local list saved.
  bool Succeeded() const { return finished_ && error_.empty(); }
  // The error that stopped loading (empty while none did).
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
  // Waits `seconds` of game time in debug mode, so that progress can be
  // watched; does not wait at all otherwise.
  struct DebugPause : engine::WaitForSeconds {
    bool skip;
    DebugPause(float seconds, bool skipIt) : WaitForSeconds(seconds), skip(skipIt) {}
    bool await_ready() const noexcept { return skip; }
  };
  DebugPause Pause(float seconds) const { return DebugPause(seconds, !settings_.debug); }

  engine::Routine LoadAssetLists();
  engine::Routine LoadManifest();
  engine::Routine UpdateAssets();
  engine::Routine LoadBundle(std::string path, int depth);

  void ReadLocalList();
  void SaveLocalList();
  void Fail(std::string message);

  // Cuts the total timeout of a server request to what is left of the server
  // phase; false (and the server is not asked) once that is used up.
  bool ServerTimeLeft(engine::HttpRequestOptions& options);
  // A fetch of a server bundle through the device cache (from the cache
  // alone once the server phase is over).
  engine::BundleFetch FetchFromServer(std::string_view path, uint32_t version,
                                      const engine::BundleExpectation& expect);

  AssetListLoaderSettings settings_;
  engine::HttpService& http_;
  engine::BundleCache& cache_;

  bool finished_ = false;
  std::string error_;

  std::string taskMessage_;
  int totalTasks_ = 0;
  int completedTasks_ = 0;

  AssetList localUpdateList_;
  AssetList serverUpdateList_;
  engine::BundleManifest manifest_;
  std::map<std::string, std::shared_ptr<const engine::BundleArchive>, std::less<>> patches_;

  bool serverStarted_ = false;
  bool serverTimeUp_ = false;
  std::chrono::steady_clock::time_point serverDeadline_;
};

}  // namespace Quillon
