/*
 * Turns JSON asset documents into engine objects and keeps them, per world, in one list for
 * built-in resources and one for bundle content. Initialize() fills the first from a folder; the
 * second grows as the loader routine started in Start() hands each bundle to HandleBundle, which
 * passes it to ReadBundle. Both paths meet in ReadDocuments. Each list has a flag and a callback
 * list: an action asked for before the flag is set waits for the announcement, a later one runs at
 * once. Initialize() has to run before code that relies on built-in resources.
 */
#include "framework/core/asset_manager.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/assets/file_io.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/key.h"

namespace Quillon {
namespace fs = std::filesystem;

namespace {

// What the key registry asks of the asset manager at start-up.
class ManagerKeySource final : public KeyAssetSource {
 public:
  void InvokeOnResourcesLoaded(std::function<void()> action) override {
    AssetManager::InvokeOnResourcesLoaded(std::move(action));
  }
  void InvokeOnAssetsLoaded(std::function<void()> action) override {
    AssetManager::InvokeOnAssetsLoaded(std::move(action));
  }
  std::vector<Key*> ResourceKeys() override { return AssetManager::LoadAllResources<Key>(); }
  std::vector<Key*> ContentKeys() override { return AssetManager::LoadAllContent<Key>(); }
};

// A function-local static, so the reference given to the key registry stays valid for actions that
// run long after Initialize() returns.
ManagerKeySource& KeySource() {
  static ManagerKeySource source;
  return source;
}

bool IsDocumentName(std::string_view name) {
  // The size test leaves out a file named just ".json". The comparison is case-sensitive, so
  // "a.json" is a document and "a.JSON" is not.
  return name.size() > 5 && name.substr(name.size() - 5) == ".json";
}

// All the asset documents of one bundle are held in memory together while
// they load; a bundle whose documents add up to more is refused whole.
constexpr uint64_t kMaxBundleDocumentBytes = uint64_t{64} << 20;

}  // namespace

// Members are initialised in the order the header declares them, so `assets` and `patchAssets`
// must stay declared before the libraries built on them.
AssetManager::AssetState::AssetState(engine::World& world)
    : assets(world.Service<engine::AssetRegistry>()),
      content(world, assets),
      patchContent(world, patchAssets) {}

// The state belongs to the current world and not to a component, so the static functions work
// without an AssetManager instance.
AssetManager::AssetState& AssetManager::State() { return engine::World::Current().Service<AssetState>(); }

void AssetManager::SetDocumentReader(AssetDocumentReader reader) { State().reader = std::move(reader); }

engine::ContentLibrary& AssetManager::Content() { return State().content; }

engine::AssetRegistry& AssetManager::Assets() { return State().assets; }

void AssetManager::ReadWithLibrary(engine::ContentLibrary& library,
                                   const std::vector<AssetDocument>& documents,
                                   std::vector<engine::Object*>& out, std::vector<std::string>& errors) {
  std::vector<engine::ContentSource> sources;
  sources.reserve(documents.size());
  for (const AssetDocument& d : documents) sources.push_back({d.name, d.json});
  const size_t before = library.assets().size();
  for (const engine::ContentError& e : library.Load(sources)) errors.push_back(e.ToString());
  // The registry lists assets in the order they entered: the new ones are last.
  std::vector<engine::Asset*> all = library.assets().FindAll<engine::Asset>();
  // With 10 assets before the load and 13 after it, indices 10 to 12 are the new ones.
  for (size_t i = before; i < all.size(); ++i) out.push_back(all[i]);
}

// False means that at least one document failed; those that loaded are in `into` all the same.
// Every failure is logged, but `error` receives just the first, and it is left untouched on
// success. An installed reader is not told whether the documents are patches.
bool AssetManager::ReadDocuments(const std::vector<AssetDocument>& documents,
                                 std::vector<engine::Object*>& into, std::string& error, bool patches) {
  std::vector<std::string> errors;
  AssetState& state = State();
  if (state.reader) state.reader(documents, into, errors);
  else ReadWithLibrary(patches ? state.patchContent : state.content, documents, into, errors);
  // A malformed document costs only itself: the reader keeps nothing of it.
  for (const std::string& line : errors) engine::Log::Error("Could not load asset document " + line);
  if (!errors.empty()) error = errors.front();
  return errors.empty();
}

void AssetManager::Initialize() {
  engine::World* world = engine::World::TryCurrent();
  const fs::path data = world ? fs::path(world->platform().dataPath) : fs::path("content");
  Initialize(data / "resources");
}

void AssetManager::Initialize(const fs::path& resourceFolder) {
  AssetState& state = State();
  if (state.resourcesLoaded) {
    // A second start-up hook would register every built-in key again.
    engine::Log::Warning("The built-in resources are already loaded");
    return;
  }
  // Comes before `resourcesLoaded` is set, so an action passed through the key source waits in
  // `onResourcesLoaded` until the documents are read.
  RegisterKeysAtStartUp(KeySource());
  std::vector<AssetDocument> documents;
  std::error_code ec;
  // No resources folder is a game without built-in resources, not an error.
  if (fs::is_directory(resourceFolder, ec)) {
    std::vector<engine::ContentError> listing;
    for (const fs::path& file : engine::ContentLibrary::DocumentsIn(resourceFolder, listing)) {
      std::string json, error;
      // Documents are named by their path below the folder with forward slashes, e.g.
      // "keys/a.json", so messages do not depend on where the data is installed. A file that
      // cannot be read is logged and left out.
      if (engine::ReadWholeFile(file, engine::ContentLibrary::kMaxDocumentBytes, json, error))
        documents.push_back({fs::relative(file, resourceFolder, ec).generic_string(), std::move(json)});
      else engine::Log::Error("Could not load asset document " + file.string() + ": " + error);
    }
    for (const engine::ContentError& e : listing)
      engine::Log::Error("Could not load asset documents: " + e.ToString());
  }
  std::string error;
  // `error` is not used afterwards, as ReadDocuments has already logged each failure.
  if (!documents.empty()) ReadDocuments(documents, state.allResources, error);
  // The flag goes first for the same reason as in MarkAssetsReady. The announcement comes once per
  // world, so late code must use InvokeOnResourcesLoaded; a direct subscription after this point
  // is not called.
  state.resourcesLoaded = true;
  state.onResourcesLoaded.Invoke();
  state.onResourcesLoaded.Clear();
}

void AssetManager::InvokeOnResourcesLoaded(std::function<void()> action) {
  // Refused here because calling an empty std::function throws, which would otherwise happen
  // later, in the middle of the announcement.
  if (!action) {
    engine::Log::Error("Can't invoke an empty action");
    return;
  }
  AssetState& state = State();
  if (state.resourcesLoaded) action();
  else state.onResourcesLoaded.Subscribe(std::move(action));
}

void AssetManager::InvokeOnAssetsLoaded(std::function<void()> action) {
  if (!action) {
    engine::Log::Error("Can't invoke an empty action");
    return;
  }
  AssetState& state = State();
  // When bundle loading fails, MarkAssetsReady is not reached from LoadBundles, and a waiting
  // action stays in the list.
  if (state.assetsReady) action();
  else state.onAssetsLoaded.Subscribe(std::move(action));
}

// Skips null pointers but does not look for duplicates: an object added twice is found twice by
// LoadAllContent. Nothing is announced.
void AssetManager::AddAssets(const std::vector<engine::Object*>& objects) {
  for (engine::Object* o : objects)
    if (o) State().allContent.push_back(o);
}

bool AssetManager::ReadBundle(const engine::BundleArchive& bundle, bool isPatch, std::string& error) {
  // Sizes are checked as the archive states them, before anything is read:
  // reading an oversized entry whole would already cost its memory.
  constexpr uint64_t documentLimit = engine::ContentLibrary::kMaxDocumentBytes;
  std::vector<const engine::BundleEntryInfo*> entries;
  uint64_t total = 0;
  for (const auto& entry : bundle.Entries()) {
    if (!IsDocumentName(entry.name)) continue;
    // An oversized document is skipped alone and does not count towards the total below, so the
    // rest of the bundle can still load.
    if (entry.size > documentLimit) {
      engine::Log::Error("Could not load asset document " + entry.name + ": the document is larger than " +
                         std::to_string(documentLimit >> 20) + " MiB");
      continue;
    }
    entries.push_back(&entry);
    total += entry.size;
  }
  if (total > kMaxBundleDocumentBytes) {
    error = "Could not load the asset documents of a bundle: they add up to " + std::to_string(total) +
            " bytes, more than " + std::to_string(kMaxBundleDocumentBytes >> 20) + " MiB";
    engine::Log::Error(error);
    return false;
  }
  std::vector<AssetDocument> documents;
  for (const engine::BundleEntryInfo* entry : entries) {
    std::string json, why;
    if (!bundle.Read(entry->name, json, why)) {
      engine::Log::Error("Could not load asset document " + entry->name + ": " + why);
      continue;
    }
    documents.push_back({entry->name, std::move(json)});
  }
  // Makes the order of loading independent of the order in the archive. Names compare character by
  // character, so "10.json" comes before "2.json".
  std::sort(documents.begin(), documents.end(), [](auto& a, auto& b) { return a.name < b.name; });
  std::vector<engine::Object*> assets;
  // A false result does not discard the bundle: the documents that did load are still added or
  // applied below.
  const bool ok = ReadDocuments(documents, assets, error, isPatch);
  if (!isPatch) {
    std::vector<engine::Object*>& content = State().allContent;
    content.insert(content.end(), assets.begin(), assets.end());
  } else {
    // Patch objects act on their targets here and do not join `allContent`, so LoadAllContent does
    // not return them beside the originals. Those that are not IPatchable have no effect.
    for (engine::Object* asset : assets)
      if (auto* patchable = dynamic_cast<IPatchable*>(asset)) patchable->ApplyPatch();
  }
  return ok;
}

void AssetManager::MarkAssetsReady() {
  // Ready is set before the announcement, so that an action asked for while
  // it runs is run at once instead of joining a list about to be cleared.
  AssetState& state = State();
  state.assetsReady = true;
  state.onAssetsLoaded.Invoke();
  state.onAssetsLoaded.Clear();
}

std::string AssetManager::TaskMessage() const { return loader_ ? loader_->TaskMessage() : std::string(); }
int AssetManager::TotalTasks() const { return loader_ ? loader_->TotalTasks() : 0; }
int AssetManager::CompletedTasks() const { return loader_ ? loader_->CompletedTasks() : 0; }

void AssetManager::Start() { StartRoutine(LoadBundles()); }

void AssetManager::OnDestroy() {
  // A successful load has already deregistered the task; a failed or interrupted one has not, and
  // the observer must not keep a reference to a destroyed component.
  if (registered_) TaskObserver::DeregisterTask(*this);
  registered_ = false;
  // The loader holds a reference to `*cache_`, so it has to go first; the cache follows with the
  // component.
  loader_.reset();
}

void AssetManager::HandleBundle(const LoadedBundle& bundle) {
  std::string error;
  // The result is dropped on purpose of the flow: ReadBundle logs its failures, and a bad document
  // does not stop the remaining bundles.
  ReadBundle(*bundle.archive, bundle.isPatch, error);
}

engine::Routine AssetManager::LoadBundles() {
  if (!useAssetBundles) {
    MarkAssetsReady();
    co_return;
  }
  engine::World& world = engine::World::Current();
  AssetListLoaderSettings settings;
  settings.baseURL = baseURL;
  settings.assetListDirectory = world.platform().persistentDataPath;
  settings.assetBundleDirectory = world.platform().dataPath;
  settings.debug = debug;
  settings.forceClearCache = forceClearCache;
  settings.forceOffline = forceOffline;
  settings.patchVariant = patchVariant;
  settings.http = http;
  // Authored seconds; anything not above 0 (NaN too) means no limit, and a
  // huge value stays a finite number of milliseconds.
  const double deadline = serverDeadline > 0 ? std::min(double(serverDeadline), 1e9) : 0.0;
  // Rounds up so that a tiny limit does not become 0, which would mean no limit: 0.0004 s is 0.4
  // ms and becomes 1 ms, while 60 s becomes 60,000 ms. The cap of 1e9 s gives 1e12 ms, which fits
  // in 64 bits.
  settings.serverDeadline = std::chrono::milliseconds(static_cast<int64_t>(std::ceil(deadline * 1000.0)));
  cache_ = std::make_unique<engine::BundleCache>(fs::path(world.platform().persistentDataPath) /
                                                 std::string(kBundleCacheFolder));
  loader_ = std::make_unique<AssetListLoader>(settings, world.Service<engine::HttpService>(), *cache_);
  // Capturing `this` is sound because the component owns the loader and with it the callback.
  loader_->onBundle = [this](const LoadedBundle& bundle) { HandleBundle(bundle); };
  // Registered once `loader_` exists, so progress queries reach the loader instead of getting the
  // empty defaults.
  TaskObserver::RegisterTask(*this);
  registered_ = true;
  co_await loader_->Load();
  if (!loader_->Succeeded()) co_return;  // the loader logged why; assets never become ready
  // Runs the waiting actions while the loading task is still registered, so loading counts as
  // under way until they have returned.
  MarkAssetsReady();
  TaskObserver::DeregisterTask(*this);
  registered_ = false;
}

}  // namespace Quillon

// Registered for authored scenes and reaction lists.
using Quillon::AssetManager;

// Lists the public settings except `http`, which has to be set from code. The strings are the
// names authored data uses, so they must stay the same even if a member is renamed.
REFLECT_TYPE(AssetManager, engine::Component) {
  type.Field("debug", &AssetManager::debug);
  type.Field("useAssetBundles", &AssetManager::useAssetBundles);
  type.Field("forceClearCache", &AssetManager::forceClearCache);
  type.Field("forceOffline", &AssetManager::forceOffline);
  type.Field("baseURL", &AssetManager::baseURL);
  type.Field("patchVariant", &AssetManager::patchVariant);
  type.Field("serverDeadline", &AssetManager::serverDeadline);
}
