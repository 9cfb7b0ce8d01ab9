#include "framework/core/asset_list_loader.h"

#include <algorithm>
#include <system_error>

#include "engine/core/log.h"
#include "engine/net/bundle_download.h"

namespace Quillon {
namespace fs = std::filesystem;
namespace Log = engine::Log;

AssetListLoader::AssetListLoader(AssetListLoaderSettings settings, engine::HttpClient& client,
                                 engine::BundleCache& cache)
    : settings_(std::move(settings)), client_(client), cache_(cache) {}

AssetListLoader::~AssetListLoader() {
  *alive_ = false;
  if (transfer_) client_.Cancel(transfer_);
}

std::string AssetListLoader::ServerUrl(std::string_view path) const {
  return engine::AppendUrlPath(settings_.baseURL,
                               std::string(BUNDLE_PLATFORM_NAME) + "/" + std::string(path));
}

fs::path AssetListLoader::LocalBundlePath(std::string_view path) const {
  return settings_.assetBundleDirectory / BUNDLE_PLATFORM_NAME / path;
}

fs::path AssetListLoader::AssetListPath() const {
  return settings_.assetListDirectory / ASSET_LIST_FILE_NAME;
}

void AssetListLoader::Start() {
  if (phase_ != Phase::Idle) return;
  if (settings_.forceClearCache) {
    std::string error;
    if (!cache_.Clear(&error)) Log::Error("Could not clear the bundle cache.\n" + error);
  }
  phase_ = Phase::LocalList;
  Advance();
}

// Runs steps until one has to wait. A resume that arrives while steps run
// (a pause that calls back at once) is picked up by the running loop.
void AssetListLoader::Advance() {
  if (advancing_) {
    again_ = true;
    return;
  }
  advancing_ = true;
  std::shared_ptr<bool> alive = alive_;  // onFinished may destroy the loader
  do {
    again_ = false;
    while (Step()) {
    }
    if (!*alive) return;
  } while (again_);
  advancing_ = false;
}

bool AssetListLoader::Continue(Phase next, float pauseSeconds) {
  if (!settings_.debug || !pause || pauseSeconds <= 0) {
    phase_ = next;
    return true;
  }
  phase_ = Phase::Waiting;
  std::weak_ptr<bool> alive = alive_;
  pause(pauseSeconds, [this, alive, next] {
    if (alive.expired()) return;
    phase_ = next;
    Advance();
  });
  return false;
}

void AssetListLoader::Resume(Phase next, float pauseSeconds) {
  if (Continue(next, pauseSeconds)) Advance();
}

void AssetListLoader::Fail(std::string message) {
  Log::Error(message);
  error_ = std::move(message);
  phase_ = Phase::Failed;
  if (onFinished) onFinished(false);
}

bool AssetListLoader::Step() {
  switch (phase_) {
    case Phase::Idle:
    case Phase::Waiting:
    case Phase::Done:
    case Phase::Failed:
      return false;

    case Phase::LocalList:
      totalTasks_ += 2;
      taskMessage_ = "Loading Asset List";
      ReadLocalList();
      completedTasks_ += 1;
      return Continue(Phase::ServerList, 1.0f);

    case Phase::ServerList:
      if (settings_.forceOffline) {
        serverUpdateList_ = localUpdateList_;
        completedTasks_ += 1;
        return Continue(Phase::ServerManifest, 1.0f);
      }
      RequestServerList();
      return false;

    case Phase::ServerManifest:
      totalTasks_ += 2;
      taskMessage_ = "Loading Manifest";
      if (settings_.forceOffline) {
        completedTasks_ += 1;
        return Continue(Phase::LocalManifest, 1.0f);
      }
      RequestServerManifest();
      return false;

    case Phase::LocalManifest: {
      fs::path path = LocalBundlePath(BUNDLE_PLATFORM_NAME);
      std::string error;
      auto archive = engine::BundleArchive::OpenFile(path, error);
      if (!archive || !engine::ReadBundleManifest(*archive, manifest_, error)) {
        Fail("Could not access LOCAL manifest at: " + path.string() + "\n" + error);
        return false;
      }
      completedTasks_ += 1;
      return Continue(Phase::Bundles, 1.0f);
    }

    case Phase::Bundles:
      return StepBundles();

    case Phase::Save: {
      std::string error;
      std::error_code ec;
      fs::create_directories(settings_.assetListDirectory, ec);
      if (!WriteAssetListFile(AssetListPath(), localUpdateList_, error))
        Log::Error("Could not save the LOCAL patch list.\n" + error);
      completedTasks_ = totalTasks_;
      phase_ = Phase::Done;
      if (onFinished) onFinished(true);
      return false;
    }
  }
  return false;
}

void AssetListLoader::ReadLocalList() {
  fs::path path = AssetListPath();
  std::error_code ec;
  localUpdateList_ = {};
  if (!fs::exists(path, ec)) {
    Log::Info("No LOCAL patch list exists, using default");
    return;
  }
  std::string error;
  if (!ReadAssetListFile(path, localUpdateList_, error))
    Log::Error("Could not read LOCAL patch list, using default.\n" + error);
}

void AssetListLoader::RequestServerList() {
  std::string url = ServerUrl(ASSET_LIST_FILE_NAME);
  engine::HttpRequestOptions options = settings_.http;
  options.destinationFile.clear();
  options.maxBodyBytes = std::min<uint64_t>(options.maxBodyBytes, ASSET_LIST_MAX_BYTES);
  phase_ = Phase::Waiting;
  std::weak_ptr<bool> alive = alive_;
  transfer_ = client_.Get(
      url,
      [this, alive, url](engine::HttpResponse&& response) {
        if (alive.expired()) return;
        transfer_ = 0;
        std::string error = response.errorText;
        AssetList parsed;
        if (response.ok && ParseAssetList(response.body, parsed, error)) {
          serverUpdateList_ = std::move(parsed);
        } else {
          serverUpdateList_ = localUpdateList_;
          Log::Error("Could not access SERVER patch list. Reverting to local.\n" + url + "\n" + error);
        }
        completedTasks_ += 1;
        Resume(Phase::ServerManifest, 1.0f);
      },
      std::move(options));
}

void AssetListLoader::RequestServerManifest() {
  engine::BundleRequest request;
  request.url = ServerUrl(BUNDLE_PLATFORM_NAME);
  request.name = BUNDLE_PLATFORM_NAME;
  request.version = serverUpdateList_.manifestVersion;
  request.http = settings_.http;
  std::string url = request.url;
  uint32_t version = request.version;
  phase_ = Phase::Waiting;
  std::weak_ptr<bool> alive = alive_;
  transfer_ = engine::FetchBundle(
      client_, cache_, std::move(request), [this, alive, url, version](engine::BundleResult&& result) {
        if (alive.expired()) return;
        transfer_ = 0;
        std::string error = result.error;
        if (result.ok && engine::ReadBundleManifest(*result.archive, manifest_, error)) {
          completedTasks_ += 2;
          Resume(Phase::Bundles, 0.0f);
          return;
        }
        // A stored manifest that cannot be read would be found again next time.
        if (result.ok) cache_.Remove(BUNDLE_PLATFORM_NAME, version);
        Log::Warning("Could not access SERVER manifest. Reverting to local.\n" + url + "\n" + error);
        completedTasks_ += 1;
        Resume(Phase::LocalManifest, 1.0f);
      });
}

bool AssetListLoader::StepBundles() {
  if (!bundlesCounted_) {
    bundleNames_ = manifest_.GetAllAssetBundles();
    totalTasks_ += static_cast<int>(bundleNames_.size());
    bundlesCounted_ = true;
  }
  if (!stack_.empty()) return StepFrame();
  while (nextBundle_ < bundleNames_.size()) {
    const std::string& name = bundleNames_[nextBundle_++];
    if (patches_.count(name)) continue;
    stack_.push_back(Frame{name, {}, nullptr, Stage::Start, 0});
    return true;
  }
  phase_ = Phase::Save;
  return true;
}

bool AssetListLoader::StepFrame() {
  Frame& frame = stack_.back();
  switch (frame.stage) {
    case Stage::Start: {
      const AssetBundleInformation* known = serverUpdateList_.Find(frame.path);
      frame.information = known ? *known : DefaultBundleInformation(frame.path);
      taskMessage_ = "Loading " + std::string(BundleFileName(frame.path));
      if (settings_.forceOffline) {
        frame.stage = Stage::Local;
        return true;
      }
      RequestBundle();
      return false;
    }

    case Stage::Local:
      if (!frame.archive) {
        fs::path path = LocalBundlePath(frame.path);
        std::string error;
        frame.archive = engine::BundleArchive::OpenFile(path, error);
        if (!frame.archive) {
          Fail("Could not load asset bundle " + frame.path +
               " from the server or from the application data.\n" + error);
          return false;
        }
        completedTasks_ += 1;
      }
      patches_[frame.path] = frame.archive;
      frame.stage = Stage::Dependencies;
      return true;

    case Stage::Dependencies: {
      const auto& dependencies = manifest_.GetDirectDependencies(frame.path);
      while (frame.nextDependency < dependencies.size()) {
        const std::string& dependency = dependencies[frame.nextDependency++];
        if (patches_.count(dependency)) continue;
        stack_.push_back(Frame{dependency, {}, nullptr, Stage::Start, 0});  // `frame` is stale now
        return true;
      }
      frame.stage = Stage::Handle;
      return true;
    }

    case Stage::Handle: {
      LoadedBundle bundle{frame.path, frame.information, frame.archive,
                          frame.information.variant == settings_.patchVariant};
      stack_.pop_back();
      std::shared_ptr<bool> alive = alive_;
      if (onBundle) onBundle(bundle);
      if (!*alive) return false;
      return Continue(Phase::Bundles, 0.25f);
    }
  }
  return false;
}

void AssetListLoader::RequestBundle() {
  const Frame& frame = stack_.back();
  engine::BundleRequest request;
  request.url = ServerUrl(frame.path);
  request.name = frame.path;
  request.version = frame.information.version;
  request.expect = manifest_.ExpectationFor(frame.path, frame.information.version);
  request.http = settings_.http;
  phase_ = Phase::Waiting;
  std::weak_ptr<bool> alive = alive_;
  transfer_ =
      engine::FetchBundle(client_, cache_, std::move(request), [this, alive](engine::BundleResult&& result) {
        if (alive.expired()) return;
        transfer_ = 0;
        Frame& current = stack_.back();
        if (result.ok) {
          current.archive = std::move(result.archive);
          localUpdateList_.SetVersion(current.path, current.information.version);
          completedTasks_ += 1;
        } else {
          Log::Warning("Could not access asset bundle. Reverting to LOCAL version.\n:" + current.path + "\n" +
                       result.error);
        }
        current.stage = Stage::Local;
        Resume(Phase::Bundles, 1.0f);
      });
}

}  // namespace Quillon
