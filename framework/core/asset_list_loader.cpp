/*
 * Runs the whole load as a chain of nested routines: the lists first, then the manifest, then each
 * bundle with its dependencies. `error_` is the stop signal: Fail() fills it and the routine
 * returns normally, so callers test it after awaiting a step that can fail. The list chosen in
 * LoadAssetLists gives the versions that later requests use, and `patches_` records which bundles
 * are already loaded. `localUpdateList_` is amended as bundles arrive and written out once, after
 * a load without error.
 */
#include "framework/core/asset_list_loader.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/url.h"

namespace Quillon {
namespace fs = std::filesystem;
namespace Log = engine::Log;
using std::chrono::milliseconds;

namespace {
// A server request with less time than this left is not worth starting.
constexpr milliseconds kShortestServerRequest{100};
// Dependencies are loaded by nested routines; a deeper chain than this (only
// a hostile or broken manifest has one) stops loading instead of the stack.
constexpr int kMaxDependencyDepth = 64;
}  // namespace

AssetListLoader::AssetListLoader(AssetListLoaderSettings settings, engine::HttpService& http,
                                 engine::BundleCache& cache)
    : settings_(std::move(settings)), http_(http), cache_(cache) {}

std::string AssetListLoader::ServerUrl(std::string_view path) const {
  return engine::AppendUrlPath(settings_.baseURL, std::string(kBundlePlatformName) + "/" + std::string(path));
}

fs::path AssetListLoader::LocalBundlePath(std::string_view path) const {
  return settings_.assetBundleDirectory / kBundlePlatformName / path;
}

fs::path AssetListLoader::AssetListPath() const { return settings_.assetListDirectory / kAssetListFileName; }

engine::Routine AssetListLoader::Load() {
  if (settings_.forceClearCache) {
    std::string error;
    // A cache that cannot be cleared is logged and loading goes on with whatever it still holds.
    if (!cache_.Clear(&error)) Log::Error("Could not clear the bundle cache.\n" + error);
  }
  // No error check follows this step, since it cannot fail: the worst outcome is an empty list on
  // both sides.
  co_await LoadAssetLists();
  co_await LoadManifest();
  if (error_.empty()) co_await UpdateAssets();
  if (error_.empty()) SaveLocalList();
  // Also set after a failure; Succeeded() tells the two apart by `error_`.
  finished_ = true;
}

engine::Routine AssetListLoader::LoadAssetLists() {
  // Each stage adds its own steps to the total when it begins, so the ratio of completed to total
  // can drop between stages.
  totalTasks_ += 2;
  taskMessage_ = "Loading Asset List";
  // Has to come before the server request, because the local list is what replaces a missing
  // server list.
  ReadLocalList();
  completedTasks_ += 1;
  co_await Pause(1.0f);

  if (settings_.forceOffline) {
    serverUpdateList_ = localUpdateList_;
  } else {
    const std::string url = ServerUrl(kAssetListFileName);
    engine::HttpRequestOptions options = settings_.http;
    // The reply is parsed from `response.body`, so a destination file set in the shared options is
    // dropped.
    options.destinationFile.clear();
    // Lowers the size cap to 4 MiB (4 << 20 = 4,194,304 bytes); a smaller configured cap stays.
    options.maxBodyBytes = std::min<uint64_t>(options.maxBodyBytes, kAssetListMaxBytes);
    std::string error = "not requested: the time for the bundle server is used up";
    bool fromServer = false;
    if (ServerTimeLeft(options)) {
      engine::HttpResponse response = co_await http_.Get(url, std::move(options));
      error = response.errorText;
      AssetList parsed;
      // A reply that arrives but does not parse counts as a server failure too, with the parser's
      // message in the log.
      if (response.ok && ParseAssetList(response.body, parsed, error)) {
        serverUpdateList_ = std::move(parsed);
        fromServer = true;
      }
    }
    if (!fromServer) {
      serverUpdateList_ = localUpdateList_;
      Log::Error("Could not access SERVER patch list. Reverting to local.\n" + url + "\n" + error);
    }
  }
  completedTasks_ += 1;
  co_await Pause(1.0f);
}

engine::Routine AssetListLoader::LoadManifest() {
  totalTasks_ += 2;
  taskMessage_ = "Loading Manifest";
  if (!settings_.forceOffline) {
    const uint32_t version = serverUpdateList_.manifestVersion;
    // The expectation is empty because expectations come from the manifest, which is not read yet.
    engine::BundleResult result = co_await FetchFromServer(kBundlePlatformName, version, {});
    std::string error = result.error;
    if (result.ok && engine::ReadBundleManifest(*result.archive, manifest_, error)) {
      // Both steps of this stage are counted at once, as the local half is skipped.
      completedTasks_ += 2;
      co_return;
    }
    // A stored manifest that cannot be read would be found again next time.
    if (result.ok) cache_.Remove(kBundlePlatformName, version);
    Log::Warning("Could not access SERVER manifest. Reverting to local.\n" + ServerUrl(kBundlePlatformName) +
                 "\n" + error);
  }
  completedTasks_ += 1;
  co_await Pause(1.0f);

  const fs::path path = LocalBundlePath(kBundlePlatformName);
  std::string error;
  auto archive = engine::BundleArchive::OpenFile(path, error);
  // The installed manifest is the last source, so a failure to open or to read it ends the load.
  if (!archive || !engine::ReadBundleManifest(*archive, manifest_, error)) {
    Fail("Could not access LOCAL manifest at: " + path.string() + "\n" + error);
    co_return;
  }
  completedTasks_ += 1;
  co_await Pause(1.0f);
}

engine::Routine AssetListLoader::UpdateAssets() {
  const std::vector<std::string> names = manifest_.GetAllAssetBundles();
  totalTasks_ += static_cast<int>(names.size());
  for (const std::string& name : names) {
    // An earlier bundle may have brought this one in. With names A and B where A depends on B,
    // loading A loads B as well, and B is passed over here.
    if (patches_.count(name)) continue;
    co_await LoadBundle(name, 0);
    if (!error_.empty()) co_return;
  }
}

// `path` is taken by value so that the routine's frame keeps its own copy across the awaits.
engine::Routine AssetListLoader::LoadBundle(std::string path, int depth) {
  // UpdateAssets starts at depth 0, so depth 64 still loads and depth 65 fails: a chain may hold
  // 65 bundles.
  if (depth > kMaxDependencyDepth) {
    Fail("Could not load asset bundle " + path + ": dependencies nest deeper than " +
         std::to_string(kMaxDependencyDepth) + " bundles");
    co_return;
  }
  const AssetBundleInformation* known = serverUpdateList_.Find(path);
  const AssetBundleInformation information = known ? *known : DefaultBundleInformation(path);
  taskMessage_ = "Loading " + std::string(BundleFileName(path));

  std::shared_ptr<const engine::BundleArchive> archive;
  if (!settings_.forceOffline) {
    engine::BundleResult result = co_await FetchFromServer(
        path, information.version, manifest_.ExpectationFor(path, information.version));
    if (result.ok) {
      archive = std::move(result.archive);
      // Recorded only after a successful fetch. A bundle taken from the read-only data leaves its
      // old entry in the local list as it was.
      localUpdateList_.SetVersion(path, information.version);
      completedTasks_ += 1;
    } else {
      Log::Warning("Could not access asset bundle. Reverting to LOCAL version.\n:" + path + "\n" +
                   result.error);
    }
    co_await Pause(1.0f);
  }
  if (!archive) {
    std::string error;
    archive = engine::BundleArchive::OpenFile(LocalBundlePath(path), error);
    if (!archive) {
      Fail("Could not load asset bundle " + path + " from the server or from the application data.\n" +
           error);
      co_return;
    }
    completedTasks_ += 1;
  }
  // Entered before the dependencies are visited, which ends cycles: if A needs B and B needs A, B
  // finds A here and does not load it again. In such a cycle B is handed over before A.
  patches_[path] = archive;

  const std::vector<std::string> dependencies = manifest_.GetDirectDependencies(path);
  for (const std::string& dependency : dependencies) {
    if (patches_.count(dependency)) continue;
    co_await LoadBundle(dependency, depth + 1);
    if (!error_.empty()) co_return;
  }

  if (onBundle)
    onBundle(LoadedBundle{path, information, archive, information.variant == settings_.patchVariant});
  co_await Pause(0.25f);
}

void AssetListLoader::ReadLocalList() {
  fs::path path = AssetListPath();
  std::error_code ec;
  localUpdateList_ = {};
  // With `ec` given, exists() does not throw; a path that cannot be examined is treated like a
  // missing file.
  if (!fs::exists(path, ec)) {
    Log::Info("No LOCAL patch list exists, using default");
    return;
  }
  std::string error;
  if (!ReadAssetListFile(path, localUpdateList_, error))
    Log::Error("Could not read LOCAL patch list, using default.\n" + error);
}

void AssetListLoader::SaveLocalList() {
  std::string error;
  std::error_code ec;
  // The result in `ec` is not looked at, since a folder that could not be made shows up as a
  // failed write below. A failed save is logged and does not turn the load into a failure.
  fs::create_directories(settings_.assetListDirectory, ec);
  if (!WriteAssetListFile(AssetListPath(), localUpdateList_, error))
    Log::Error("Could not save the LOCAL patch list.\n" + error);
  completedTasks_ = totalTasks_;
}

// Does not interrupt anything by itself: the calling routine must return right after it.
void AssetListLoader::Fail(std::string message) {
  Log::Error(message);
  error_ = std::move(message);
}

bool AssetListLoader::ServerTimeLeft(engine::HttpRequestOptions& options) {
  if (settings_.serverDeadline <= milliseconds::zero()) return true;
  const auto now = std::chrono::steady_clock::now();
  // The clock starts at the first call. With a 60,000 ms deadline, a request made 45 s later gets
  // at most 15,000 ms; one made after 59,950 ms has 50 ms left, below the 100 ms minimum, and is
  // refused.
  if (!serverStarted_) {
    serverStarted_ = true;
    serverDeadline_ = now + settings_.serverDeadline;
  }
  const milliseconds left = std::chrono::ceil<milliseconds>(serverDeadline_ - now);
  if (!serverTimeUp_ && left < kShortestServerRequest) {
    // Stays set for the life of the loader, so the warning is logged once and later calls are
    // refused.
    serverTimeUp_ = true;
    Log::Warning("The time for the bundle server (" + std::to_string(settings_.serverDeadline.count()) +
                 " ms in all) is used up: loading goes on from the device cache and the application data");
  }
  if (serverTimeUp_) return false;
  options.totalTimeout = std::min(options.totalTimeout, left);
  return true;
}

engine::BundleFetch AssetListLoader::FetchFromServer(std::string_view path, uint32_t version,
                                                     const engine::BundleExpectation& expect) {
  engine::BundleRequest request;
  request.url = ServerUrl(path);
  request.name = std::string(path);
  request.version = version;
  request.expect = expect;
  request.http = settings_.http;
  // Must follow the copy of the options: the call also shortens `request.http.totalTimeout` in
  // place.
  request.cacheOnly = !ServerTimeLeft(request.http);
  return engine::FetchBundle(http_, cache_, std::move(request));
}

}  // namespace Quillon
