#include "framework/core/asset_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/net/net_test_support.h"
#include "engine/testing/headless_world.h"
#include "framework/core/key.h"

namespace Quillon {
namespace {
using engine::HeadlessWorld;
using engine::net_test::LoopbackServer;
using engine::net_test::TempDir;
using engine::net_test::WriteFile;
using ::testing::ElementsAre;

// Counts its initialisations, to check that start-up initialises every key once.
class CountingKey : public Key {
 public:
  using Key::Key;
  int initialized = 0;
  void Initialize() override {
    Key::Initialize();
    ++initialized;
  }
};

// Test documents: {"keys": [{"name": "Ice", "id": 7}, ...]}. The keys live
// in `owned` for the test.
std::vector<std::unique_ptr<CountingKey>> owned;

bool ReadKeyDocument(std::string_view json, std::vector<engine::Object*>& out) {
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.contains("keys")) return false;
  for (auto& k : doc["keys"]) {
    owned.push_back(std::make_unique<CountingKey>(k.at("name"), k.at("id")));
    out.push_back(owned.back().get());
  }
  return true;
}

void ReadKeyDocuments(const std::vector<AssetDocument>& documents, std::vector<engine::Object*>& out,
                      std::vector<std::string>& errors) {
  for (const AssetDocument& d : documents)
    if (!ReadKeyDocument(d.json, out)) errors.push_back(d.name + ": not a key document");
}

std::string Keys(std::initializer_list<std::pair<const char*, int>> keys) {
  nlohmann::json doc;
  doc["keys"] = nlohmann::json::array();
  for (auto& [name, id] : keys) doc["keys"].push_back({{"name", name}, {"id", id}});
  return doc.dump();
}

// Steps frames until assets are ready. Transfers finish in real time on the
// worker thread, so frames are spaced by a millisecond of wall time (the 10 s
// limit is a safety net only).
bool StepUntilAssetsReady(HeadlessWorld& h) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!AssetManager::AssetsReady() && std::chrono::steady_clock::now() < limit) {
    h.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return AssetManager::AssetsReady();
}

std::vector<std::string> RegisteredNames() {
  std::vector<std::string> names;
  for (Key* key : Key::AllKeys()) names.push_back(key->GetName());
  return names;
}

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    AssetManager::Reset();
    TaskObserver::Reset();
    AssetManager::SetDocumentReader(ReadKeyDocuments);
    h->platform().dataPath = (dir / "app").string();
    h->platform().persistentDataPath = (dir / "persistent").string();
    WriteFile(dir / "app/resources/keys.json", Keys({{"Ice", 1}, {"Fire", 2}}));
    WriteFile(dir / "app/resources/broken.json", "{ nope");
  }
  void TearDown() override {
    AssetManager::Reset();
    owned.clear();
  }

  AssetManager& AddManager(bool bundles) {
    AssetManager& manager = h.CreateObject("Assets").AddComponent<AssetManager>();
    manager.useAssetBundles = bundles;
    manager.baseURL = server.Url() + "/asset-bundles";
    manager.http.totalTimeout = std::chrono::seconds(10);
    return manager;
  }

  TempDir dir;
  LoopbackServer server;
  HeadlessWorld h;
};

TEST_F(StartUp, BuiltInKeysFirstThenContentKeysThenReadyOnce) {
  int keysReady = 0, assetsLoaded = 0;
  Key::InvokeOnKeysReady([&] { ++keysReady; });
  AssetManager::InvokeOnAssetsLoaded([&] { ++assetsLoaded; });
  AssetManager::InvokeOnAssetsLoaded(nullptr);
  EXPECT_TRUE(h.logs().Contains(engine::LogLevel::Error, "Can't invoke an empty action"));

  AssetManager::Initialize();  // the start-up hook, before the first scene
  EXPECT_TRUE(AssetManager::ResourcesLoaded());
  EXPECT_TRUE(h.logs().Contains(engine::LogLevel::Error, "Could not load asset document broken.json: not a key document"));
  EXPECT_THAT(RegisteredNames(), ElementsAre("Ice", "Fire"));
  EXPECT_FALSE(Key::ready());

  // A packer's content: one new key and one that clashes with a built-in id.
  std::vector<engine::Object*> packed;
  ASSERT_TRUE(ReadKeyDocument(Keys({{"Stone", 3}, {"FakeIce", 1}}), packed));
  AssetManager::AddAssets(packed);

  AddManager(false);
  h.Step();
  EXPECT_TRUE(AssetManager::AssetsReady());
  EXPECT_THAT(RegisteredNames(), ElementsAre("Ice", "Fire", "Stone"));
  EXPECT_TRUE(h.logs().Contains(engine::LogLevel::Error, "Duplicate keys found on FakeIce with ID 1"));
  for (CountingKey* key : AssetManager::LoadAll<CountingKey>())
    if (key->GetName() != "FakeIce") EXPECT_EQ(key->initialized, 1) << key->GetName();
  EXPECT_EQ(keysReady, 1);
  EXPECT_EQ(assetsLoaded, 1);
  EXPECT_TRUE(Key::ready());

  // Late requests run at once.
  Key::InvokeOnKeysReady([&] { ++keysReady; });
  AssetManager::InvokeOnAssetsLoaded([&] { ++assetsLoaded; });
  EXPECT_EQ(keysReady, 2);
  EXPECT_EQ(assetsLoaded, 2);
  h.Step(3);
  EXPECT_EQ(keysReady, 2);
}

TEST_F(StartUp, BundlesFromTheServerAddContentAndPatchesRenameKeys) {
  // Server content: a bundle with a new key, and a patch that renames Fire.
  WriteFile(dir / "server-content/creatures/creatures.json", Keys({{"Dragon", 10}}));
  WriteFile(dir / "server-content/keys.patch/keys.json", Keys({{"Blaze", 2}}));
  WriteFile(dir / "server-content/keys.patch/bundle.json", R"({"dependencies": ["creatures"]})");
  AssetList written;
  std::string error;
  ASSERT_TRUE(BuildAssetBundleFolder(dir / "server-content", dir / "www", written, error)) << error;
  // The application ships an empty build (its manifest is the fallback).
  std::filesystem::create_directories(dir / "empty-content");
  ASSERT_TRUE(BuildAssetBundleFolder(dir / "empty-content", dir / "app", written, error)) << error;
  server.Serve(dir / "www", "/asset-bundles");
  server.Start();

  AssetManager::Initialize();
  AssetManager& manager = AddManager(true);
  std::vector<float> progress;
  TaskObserver::OnTasksUpdated().Subscribe([&] { progress.push_back(TaskObserver::GetLoadedPercent("Loading")); });
  h.Step();
  EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 1);
  ASSERT_TRUE(StepUntilAssetsReady(h)) << ::testing::PrintToString(h.logs().Messages());

  EXPECT_THAT(RegisteredNames(), ElementsAre("Ice", "Blaze", "Dragon"));
  EXPECT_EQ(Key::GetKey(2)->GetName(), "Blaze");
  EXPECT_EQ(AssetManager::LoadAllContent<Key>().size(), 1u);  // the patch adds no content
  EXPECT_TRUE(h.logs().Contains("No LOCAL patch list exists, using default"));
  EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 0);
  EXPECT_EQ(manager.CompletedTasks(), manager.TotalTasks());
  ASSERT_EQ(progress.size(), 2u);  // registered, deregistered
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_TRUE(std::filesystem::exists(dir / "persistent/AssetList.json"));
}

TEST_F(StartUp, ServerDownFallsBackToTheShippedBundles) {
  WriteFile(dir / "app-content/creatures/creatures.json", Keys({{"Gecko", 11}}));
  AssetList written;
  std::string error;
  ASSERT_TRUE(BuildAssetBundleFolder(dir / "app-content", dir / "app", written, error)) << error;
  server.Start();
  server.Stop();  // nobody listens there now

  AssetManager::Initialize();
  AddManager(true);
  ASSERT_TRUE(StepUntilAssetsReady(h)) << ::testing::PrintToString(h.logs().Messages());
  EXPECT_THAT(RegisteredNames(), ElementsAre("Ice", "Fire", "Gecko"));
  bool serverListFailed = false;
  for (const std::string& line : h.logs().Messages(engine::LogLevel::Error))
    if (line.rfind("Could not access SERVER patch list. Reverting to local.\n", 0) == 0) serverListFailed = true;
  EXPECT_TRUE(serverListFailed);
}

}  // namespace
}  // namespace Quillon
