#pragma once
// The singleton that gathers every authored asset: the built-in resources at
// start-up, then (optionally) the asset bundles of the manifest, from the
// download server through the device cache or from the read-only data
// folder, where patch bundles update registered keys in place. It announces
// two moments: resources loaded and assets ready.
//
// Assets are read from JSON asset documents by the document reader (the
// engine's content loader by default; tests may set another); they live for
// the life of the application in the reader's registry.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset_registry.h"
#include "engine/content/content_library.h"
#include "engine/core/callback_list.h"
#include "engine/routine/routine.h"
#include "framework/core/asset_list_loader.h"
#include "framework/core/key_startup.h"
#include "framework/core/loading_task.h"
#include "framework/core/singleton.h"

namespace Quillon {

// One asset document: the name messages give, and its JSON text.
struct AssetDocument {
  std::string name;
  std::string json;
};

// Reads asset documents that are loaded together (they may refer to each
// other) into assets owned by the reader's side (the engine's asset registry
// for the default reader), appending them to `out` in document order. Each
// document loads whole or not at all; a failed one appends one line, naming
// the document, to `errors`.
using AssetDocumentReader =
    std::function<void(const std::vector<AssetDocument>& documents, std::vector<engine::Object*>& out,
                       std::vector<std::string>& errors)>;

class AssetManager : public engine::ComponentOf<AssetManager, Singleton<AssetManager>>, public ITask {
 public:
  static constexpr std::string_view BundleName = "Android";
  static constexpr std::string_view kDefaultBaseURL = "https://assets.example.invalid/asset-bundles";

  bool debug = false;
  bool useAssetBundles = false;
  bool forceClearCache = false;
  bool forceOffline = false;
  std::string baseURL{kDefaultBaseURL};
  std::string patchVariant = ".patch";
  // Timeouts, low-speed limit and size cap of every bundle download.
  engine::HttpRequestOptions http;
  // The longest, in seconds of real time, that loading waits for the bundle
  // server in all before it goes on from the device cache and the shipped
  // bundles; 0 for no limit.
  float serverDeadline = 60;

  AssetManager() = default;
  // A copy takes the settings; loading state stays with the original.
  AssetManager(const AssetManager& other)
      : ComponentOf(other),
        ITask(other),
        debug(other.debug),
        useAssetBundles(other.useAssetBundles),
        forceClearCache(other.forceClearCache),
        forceOffline(other.forceOffline),
        baseURL(other.baseURL),
        patchVariant(other.patchVariant),
        http(other.http),
        serverDeadline(other.serverDeadline) {}

  // --- Application-wide state (of the current world) -------------------------
  static const std::vector<engine::Object*>& allResources() { return State().allResources; }
  static const std::vector<engine::Object*>& allContent() { return State().allContent; }
  static bool ResourcesLoaded() { return State().resourcesLoaded; }
  static bool AssetsReady() { return State().assetsReady; }
  static engine::CallbackList<>& OnResourcesLoaded() { return State().onResourcesLoaded; }
  static engine::CallbackList<>& OnAssetsLoaded() { return State().onAssetsLoaded; }

  // The start-up hook, before the first scene: reads every asset document
  // under `resourceFolder` (default: <read-only data>/resources) into
  // allResources, sets ResourcesLoaded and raises OnResourcesLoaded. Also
  // installs the key registry's two waves. A malformed document is logged
  // and skipped; the others load.
  static void Initialize();
  static void Initialize(const std::filesystem::path& resourceFolder);

  static void InvokeOnResourcesLoaded(std::function<void()> action);
  static void InvokeOnAssetsLoaded(std::function<void()> action);

  template <class T>
  static std::vector<T*> LoadAllResources() {
    return Filter<T>(allResources());
  }
  template <class T>
  static std::vector<T*> LoadAllContent() {
    return Filter<T>(allContent());
  }
  template <class T>
  static std::vector<T*> LoadAll() {
    std::vector<T*> all = LoadAllResources<T>();
    for (T* t : LoadAllContent<T>()) all.push_back(t);
    return all;
  }
  static void AddAssets(const std::vector<engine::Object*>& objects);

  // Reads the asset documents (*.json, in name order) of a bundle; patches
  // are kept aside, content joins allContent.
  static bool ReadBundle(const engine::BundleArchive& bundle, bool isPatch, std::string& error);

  // Installs the reader of every later load (none: the engine's content
  // library, into the manager's asset registry; patches into a registry of
  // their own, since a patch carries the id and often the name of the key it
  // updates).
  static void SetDocumentReader(AssetDocumentReader reader);
  // The content library of the current world that the default reader loads
  // through (templates and scenes of resource documents are found there).
  static engine::ContentLibrary& Content();
  // The registry that owns the assets of the default reader, for the life of
  // the application: the world's asset registry.
  static engine::AssetRegistry& Assets();

  // ITask
  std::string TaskKey() const override { return std::string(TaskObserver::LOADING_GENERIC); }
  std::string TaskMessage() const override;
  int TotalTasks() const override;
  int CompletedTasks() const override;

  void Start() override;
  void OnDestroy() override;

  // The bundle loader of the first frame (none before it, or without bundles).
  const AssetListLoader* loader() const { return loader_.get(); }

 private:
  template <class T>
  static std::vector<T*> Filter(const std::vector<engine::Object*>& from) {
    std::vector<T*> out;
    for (engine::Object* o : from)
      if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
    return out;
  }
  static bool ReadDocuments(const std::vector<AssetDocument>& documents, std::vector<engine::Object*>& into,
                            std::string& error, bool patches = false);
  static void ReadWithLibrary(engine::ContentLibrary& library, const std::vector<AssetDocument>& documents,
                              std::vector<engine::Object*>& out, std::vector<std::string>& errors);
  static void MarkAssetsReady();
  engine::Routine LoadBundles();
  void HandleBundle(const LoadedBundle& bundle);

  std::unique_ptr<engine::BundleCache> cache_;
  std::unique_ptr<AssetListLoader> loader_;
  bool registered_ = false;

  // The asset manager's part of a world (a world service): what was read,
  // the announcements, and the libraries that read it. Patches go to a
  // registry of their own, since a patch carries the id and often the name
  // of the key it updates.
  struct AssetState {
    explicit AssetState(engine::World& world);
    std::vector<engine::Object*> allResources;
    std::vector<engine::Object*> allContent;
    bool resourcesLoaded = false;
    bool assetsReady = false;
    engine::CallbackList<> onResourcesLoaded;
    engine::CallbackList<> onAssetsLoaded;
    AssetDocumentReader reader;
    engine::AssetRegistry& assets;  // the world's
    engine::ContentLibrary content;
    engine::AssetRegistry patchAssets;
    engine::ContentLibrary patchContent;
  };
  static AssetState& State();
};

}  // namespace Quillon
