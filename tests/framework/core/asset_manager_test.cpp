#include "framework/core/asset_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/bundle_archive.h"
#include "engine/net/net_test_support.h"
#include "engine/reflect/type_builder.h"
#include "engine/testing/headless_world.h"
#include "framework/core/key.h"
#include "tools/asset_bundle_folder.h"

namespace Quillon::testing {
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
}  // namespace Quillon::testing

REFLECT_TYPE(Quillon::testing::CountingKey, Quillon::Key) {}

namespace Quillon {
namespace {
using engine::HeadlessWorld;
using engine::net_test::LoopbackServer;
using engine::net_test::TempDir;
using engine::net_test::WriteFile;
using testing::CountingKey;
using ::testing::ElementsAre;

// An asset document of a key, as authored.
std::string KeyDoc(const char* name, int id) {
  return nlohmann::json{
      {"kind", "asset"}, {"type", "Quillon::testing::CountingKey"}, {"name", name}, {"fields", {{"id", id}}}}
      .dump();
}

void WriteKeys(const std::filesystem::path& folder, std::initializer_list<std::pair<const char*, int>> keys) {
  for (auto& [name, id] : keys) WriteFile(folder / (std::string(name) + ".json"), KeyDoc(name, id));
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
    h->platform().dataPath = (dir / "app").string();
    h->platform().persistentDataPath = (dir / "persistent").string();
    WriteKeys(dir / "app/resources", {{"Ice", 1}, {"Fire", 2}});
    WriteFile(dir / "app/resources/broken.json", "{ nope");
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
  AssetManager::Initialize();  // a second one changes nothing
  EXPECT_TRUE(AssetManager::ResourcesLoaded());
  EXPECT_TRUE(h.logs().Contains(engine::LogLevel::Warning, "The built-in resources are already loaded"));
  const std::vector<std::string> errors = h.logs().Messages(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);  // the empty action, the bad document
  EXPECT_EQ(errors[1].rfind("Could not load asset document broken.json: invalid JSON: ", 0), 0u) << errors[1];
  EXPECT_THAT(RegisteredNames(), ElementsAre("Fire", "Ice"));  // documents load in path order
  EXPECT_FALSE(Key::ready());

  // A packer's content: one new key and one that clashes with a built-in id.
  AssetManager::AddAssets({&AssetManager::Assets().Create<CountingKey>("Stone", "Stone", 3),
                           &AssetManager::Assets().Create<CountingKey>("FakeIce", "FakeIce", 1)});

  AddManager(false);
  h.Step();
  EXPECT_TRUE(AssetManager::AssetsReady());
  EXPECT_THAT(RegisteredNames(), ElementsAre("Fire", "Ice", "Stone"));
  EXPECT_TRUE(h.logs().Contains(engine::LogLevel::Error, "Duplicate keys found on FakeIce with ID 1"));
  for (CountingKey* key : AssetManager::LoadAll<CountingKey>()) {
    if (key->GetName() != "FakeIce") {
      EXPECT_EQ(key->initialized, 1) << key->GetName();
    }
  }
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
  WriteKeys(dir / "server-content/creatures", {{"Dragon", 10}});
  WriteKeys(dir / "server-content/keys.patch", {{"Blaze", 2}});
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
  TaskObserver::OnTasksUpdated().Subscribe(
      [&] { progress.push_back(TaskObserver::GetLoadedPercent("Loading")); });
  h.Step();
  EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 1);
  ASSERT_TRUE(StepUntilAssetsReady(h)) << ::testing::PrintToString(h.logs().Messages());

  EXPECT_THAT(RegisteredNames(), ElementsAre("Blaze", "Ice", "Dragon"));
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
  WriteKeys(dir / "app-content/creatures", {{"Gecko", 11}});
  AssetList written;
  std::string error;
  ASSERT_TRUE(BuildAssetBundleFolder(dir / "app-content", dir / "app", written, error)) << error;
  server.Refuse();

  AssetManager::Initialize();
  AddManager(true);
  ASSERT_TRUE(StepUntilAssetsReady(h)) << ::testing::PrintToString(h.logs().Messages());
  EXPECT_THAT(RegisteredNames(), ElementsAre("Fire", "Ice", "Gecko"));
  bool serverListFailed = false;
  for (const std::string& line : h.logs().Messages(engine::LogLevel::Error))
    if (line.rfind("Could not access SERVER patch list. Reverting to local.\n", 0) == 0)
      serverListFailed = true;
  EXPECT_TRUE(serverListFailed);
}

// Entry sizes are checked as the bundle states them, before an entry is
// read: an oversized document never reaches the reader, and a bundle whose
// documents add up to too much is refused without reading any.
TEST(AssetManagerBundleTest, OversizedDocumentsAreRefusedBeforeTheyAreRead) {
  const std::string over(engine::ContentLibrary::kMaxDocumentBytes + 1, ' ');
  const std::string large(12u << 20, ' ');  // six of them exceed the bundle's total
  struct Case {
    const char* name;
    std::vector<engine::BundleFile> files;
    std::vector<std::string> read;
    bool ok;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"one document over the limit",
       {{"big.json", over}, {"small.json", "{}"}, {"sound.wav", over}},
       {"small.json"},
       true,
       "Could not load asset document big.json: the document is larger than 16 MiB"},
      {"documents adding up to too much",
       {{"a.json", large},
        {"b.json", large},
        {"c.json", large},
        {"d.json", large},
        {"e.json", large},
        {"f.json", large}},
       {},
       false,
       "Could not load the asset documents of a bundle: they add up to 75497472 bytes, more than 64 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld h;
    std::vector<std::string> read;
    AssetManager::SetDocumentReader([&](const std::vector<AssetDocument>& documents,
                                        std::vector<engine::Object*>&, std::vector<std::string>&) {
      for (const AssetDocument& d : documents) read.push_back(d.name);
    });
    std::string bytes, error;
    ASSERT_TRUE(engine::WriteBundleArchive(bytes, c.files, error)) << error;
    auto archive = engine::BundleArchive::OpenMemory(std::move(bytes), error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(AssetManager::ReadBundle(*archive, false, error), c.ok);
    EXPECT_EQ(read, c.read);
    EXPECT_THAT(h.logs().Messages(engine::LogLevel::Error), ElementsAre(c.error));
  }
}

}  // namespace
}  // namespace Quillon
