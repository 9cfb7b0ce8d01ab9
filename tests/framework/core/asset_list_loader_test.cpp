/*
 * Runs AssetListLoader against a loopback server and a folder of application data, and checks
 * where each bundle came from. SetUp builds the same three bundles twice, marked "server" and
 * "app"; a test then changes files, addresses or settings, starts the server or makes it refuse,
 * and lets the loader's routine run while the world is stepped. The results are the bundles handed
 * over in order, the log, the saved list, the cache and the server's request counts. Files and
 * handlers are set up before the server starts, and loaders made in one test share one cache, so a
 * second run sees what the first one left.
 */
#include "framework/core/asset_list_loader.h"

#include <atomic>
#include <condition_variable>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/net/net_test_support.h"
#include "tools/asset_bundle_folder.h"

namespace Quillon {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::net_test::FileNames;
using engine::net_test::LoopbackServer;
using engine::net_test::RoutineHost;
using engine::net_test::StepUntil;
using engine::net_test::TempDir;
using engine::net_test::WriteFile;

// What the loader handed over for one bundle.
struct Handled {
  std::string path;
  std::string origin;  // "server" or "app": which build the bundle came from
  bool isPatch;
  // Equality lets a test compare whole vectors, order included; the stream operator makes a failed
  // comparison readable.
  friend bool operator==(const Handled&, const Handled&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Handled& h) {
    return out << h.path << "/" << h.origin << (h.isPatch ? "/patch" : "");
  }
};

// "levels" depends on "shared" and "levels.patch" on "levels"; in manifest
// order (by name) a bundle comes before what it depends on.
void WriteContent(const std::filesystem::path& folder, const std::string& origin) {
  // origin.json holds the bare word, "server" or "app", which Run reads back from the loaded
  // archive to tell the two builds apart.
  for (const char* bundle : {"levels", "levels.patch", "shared"})
    WriteFile(folder / bundle / "origin.json", origin);
  WriteFile(folder / "levels/bundle.json", R"({"dependencies": ["shared"]})");
  WriteFile(folder / "levels.patch/bundle.json", R"({"dependencies": ["levels"]})");
}

// With start position 0, rfind can match only at the beginning, so a long text is not searched
// through.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class AssetListLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteContent(dir / "server-content", "server");
    WriteContent(dir / "app-content", "app");
    Build("server-content", "www");
    Build("app-content", "app");
    server.Serve(dir / "www", "/asset-bundles");
  }

  // The output lands in an "Android" folder below out. Building again into the same folder raises
  // the version of a bundle whose content changed and keeps the others. A failed ASSERT leaves
  // only this helper, not the test that called it.
  void Build(const std::string& content, const std::string& out) {
    AssetList written;
    std::string error;
    ASSERT_TRUE(BuildAssetBundleFolder(dir / content, dir / out, written, error)) << error;
  }

  // Gives a fresh copy that a test can alter. "persistent" is the device's writable folder, with
  // the saved list and the cache, and "app" is the data that loading falls back to.
  AssetListLoaderSettings Settings() const {
    AssetListLoaderSettings settings;
    settings.baseURL = server.Url() + "/asset-bundles";
    settings.assetListDirectory = dir / "persistent";
    settings.assetBundleDirectory = dir / "app";
    settings.http.totalTimeout = std::chrono::seconds(10);
    return settings;
  }

  AssetListLoader MakeLoader(AssetListLoaderSettings settings) {
    return AssetListLoader(std::move(settings), h->Service<engine::HttpService>(), cache);
  }
  // Runs the loader's routine on the host until it ends (or stops it, when
  // the safety net of StepUntil gives up, before the loader goes).
  void RunToEnd(AssetListLoader& loader, std::chrono::seconds limit = std::chrono::seconds(20)) {
    engine::RoutineRef running = host.StartRoutine(loader.Load());
    if (!StepUntil(
            h, [&] { return loader.Finished(); }, limit))
      host.StopRoutine(running);
  }

  // Runs a loader to its end and answers what it handed over.
  std::vector<Handled> Run(AssetListLoaderSettings settings, bool expectSuccess = true) {
    AssetListLoader loader = MakeLoader(std::move(settings));
    std::vector<Handled> handled;
    loader.onBundle = [&](const LoadedBundle& bundle) {
      // This error is a local of the handler and hides the fixture's member of the same name,
      // which is set after the run.
      std::string origin, error;
      EXPECT_TRUE(bundle.archive->Read("origin.json", origin, error)) << error;
      handled.push_back({bundle.path, origin, bundle.isPatch});
    };
    RunToEnd(loader);
    EXPECT_TRUE(loader.Finished());
    EXPECT_EQ(loader.Succeeded(), expectSuccess) << loader.Error();
    if (expectSuccess) {
      EXPECT_EQ(loader.CompletedTasks(), loader.TotalTasks());
      EXPECT_EQ(loader.Patches().size(), 3u);
    }
    localList = loader.LocalUpdateList();
    error = loader.Error();
    return handled;
  }

  std::string Url(const std::string& path) const { return server.Url() + "/asset-bundles/Android/" + path; }
  std::vector<Handled> AllFrom(const std::string& origin) const {
    return {{"shared", origin, false}, {"levels", origin, false}, {"levels.patch", origin, true}};
  }
  // A warning or error line that starts with `prefix`.
  bool Logged(const std::string& prefix) const {
    for (const auto& message : logs.Messages())
      if (StartsWith(message, prefix)) return true;
    return false;
  }

  // The order of these members matters: cache is built from dir and host from h, and destruction
  // runs backwards, so the folder is removed after everything that uses it.
  TempDir dir;
  LogCapture logs{false};
  LoopbackServer server;
  engine::HeadlessWorld h;
  RoutineHost& host = h.CreateObject("Loader host").AddComponent<RoutineHost>();
  engine::BundleCache cache{dir / "persistent" / kBundleCacheFolder};
  AssetList localList;
  std::string error;
};

TEST_F(AssetListLoaderTest, LoadsEverythingFromTheServerDependenciesFirst) {
  server.Start();
  EXPECT_EQ(Run(Settings()), AllFrom("server"));
  EXPECT_TRUE(logs.Contains(LogLevel::Info, "No LOCAL patch list exists, using default"));
  EXPECT_TRUE(logs.Messages(LogLevel::Warning).empty());
  EXPECT_TRUE(logs.Messages(LogLevel::Error).empty());

  AssetList saved;
  std::string readError;
  // The file on disk must hold the same list as the loader had in memory at its end.
  ASSERT_TRUE(ReadAssetListFile(dir / "persistent/AssetList.json", saved, readError)) << readError;
  EXPECT_EQ(saved, localList);
  // In the order of the downloads: a bundle is fetched before its dependencies.
  EXPECT_EQ(saved.list, (std::vector<AssetBundleInformation>{
                            {"levels", "", 1}, {"shared", "", 1}, {"levels.patch", ".patch", 1}}));
}

TEST_F(AssetListLoaderTest, CachedBundlesAreNotDownloadedAgain) {
  server.Start();
  Run(Settings());
  EXPECT_EQ(server.Requests("/asset-bundles/Android/levels"), 1);
  // The manifest is a bundle named after its folder, hence the doubled "Android" in its address.
  EXPECT_EQ(server.Requests("/asset-bundles/Android/Android"), 1);

  EXPECT_EQ(Run(Settings()), AllFrom("server"));
  // The asset list is asked for in every run, since it tells whether anything changed; the
  // manifest and the bundles stay at one request as long as their versions do.
  EXPECT_EQ(server.Requests("/asset-bundles/Android/AssetList.json"), 2);
  EXPECT_EQ(server.Requests("/asset-bundles/Android/Android"), 1);
  for (const char* bundle : {"shared", "levels", "levels.patch"})
    EXPECT_EQ(server.Requests("/asset-bundles/Android/" + std::string(bundle)), 1) << bundle;

  // A new build on the server changes one bundle: only that one is fetched.
  WriteFile(dir / "server-content/shared/colors.json", "{}");
  // The new file raises shared to version 2 and changes the manifest with it, so these two are
  // fetched a second time while levels stays at one request.
  Build("server-content", "www");
  Run(Settings());
  EXPECT_EQ(server.Requests("/asset-bundles/Android/Android"), 2);
  EXPECT_EQ(server.Requests("/asset-bundles/Android/shared"), 2);
  EXPECT_EQ(server.Requests("/asset-bundles/Android/levels"), 1);
  EXPECT_EQ(localList.Find("shared")->version, 2u);

  // Clearing the cache first fetches everything again.
  AssetListLoaderSettings clearing = Settings();
  clearing.forceClearCache = true;
  Run(clearing);
  EXPECT_EQ(server.Requests("/asset-bundles/Android/levels"), 2);
}

TEST_F(AssetListLoaderTest, ServerDownFallsBackToTheApplicationData) {
  // The list, the manifest and each bundle fall back on their own, so each of them logs its own
  // warning.
  server.Refuse();
  EXPECT_EQ(Run(Settings()), AllFrom("app"));
  EXPECT_TRUE(Logged("Could not access SERVER patch list. Reverting to local.\n" + Url("AssetList.json") +
                     "\nconnection failed"));
  EXPECT_TRUE(Logged("Could not access SERVER manifest. Reverting to local.\n" + Url("Android") +
                     "\nconnection failed"));
  for (const char* bundle : {"shared", "levels", "levels.patch"})
    EXPECT_TRUE(Logged("Could not access asset bundle. Reverting to LOCAL version.\n:" + std::string(bundle) +
                       "\nconnection failed"))
        << bundle;
  // The saved list records downloads, not what was loaded: an entry for a bundle from the
  // application data would claim a server version that the device does not have.
  EXPECT_TRUE(localList.list.empty()) << "nothing was downloaded";
  EXPECT_TRUE(FileNames(cache.Folder()).empty());
}

TEST_F(AssetListLoaderTest, BadServerAssetListRevertsToTheLocalOne) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    const char* expected;  // the error text after the address
  };
  // The first case fails by its status. The other two arrive with status 200 and fail on their
  // content: one is not JSON, and one is valid JSON with a path that leads out of the bundle
  // folder.
  const Case cases[] = {
      {"missing", "", 404, "HTTP error 404"},
      {"garbage", "<html>this is not json", 200, "AssetList.json: not valid JSON"},
      {"hostile path",
       R"({"manifestVersion": 1, "list": [{"path": "../../escape", "variant": "", "version": 9}]})", 200,
       "AssetList.json: \"list[0].path\" is not a safe bundle name"},
  };
  // The built file goes away so that the handler below answers this address.
  std::filesystem::remove(dir / "www/Android/AssetList.json");
  // The server's threads read this index while the test moves it on, so it is atomic.
  std::atomic<size_t> current{0};
  server.server().Get("/asset-bundles/Android/AssetList.json",
                      [&](const httplib::Request&, httplib::Response& response) {
                        response.status = cases[current].status;
                        response.set_content(cases[current].body, "application/json");
                      });
  server.Start();
  for (current = 0; current < std::size(cases); ++current) {
    const Case& c = cases[current];
    SCOPED_TRACE(c.name);
    // Without this a line logged by an earlier case could satisfy the check of this one.
    logs.Clear();
    EXPECT_EQ(Run(Settings()), AllFrom("server")) << "the manifest and bundles still come";
    EXPECT_TRUE(Logged("Could not access SERVER patch list. Reverting to local.\n" + Url("AssetList.json") +
                       "\n" + c.expected))
        << ::testing::PrintToString(logs.Messages());
    EXPECT_EQ(localList.Find("levels")->version, 0u) << "versions come from the local list";
    // The refused list names "../../escape", so nothing of that name may appear.
    EXPECT_FALSE(std::filesystem::exists(dir / "escape"));
  }
}

TEST_F(AssetListLoaderTest, BrokenBundleDownloadFallsBackToTheLocalBundle) {
  // A different build of "levels": a valid zip, but not the bytes the manifest names.
  WriteFile(dir / "other/levels/origin.json", "impostor");
  Build("other", "other-www");
  const std::string impostor = engine::net_test::ReadFile(dir / "other-www/Android/levels");
  // The real bytes are read before the file is removed, because the handler still needs them for
  // the truncated and the late answer.
  const std::string genuine = engine::net_test::ReadFile(dir / "www/Android/levels");
  std::filesystem::remove(dir / "www/Android/levels");

  struct Case {
    const char* name;
    const char* expected;  // the error text after the bundle's name
  };
  const Case cases[] = {
      {"truncated", "truncated body"},
      {"timeout", "timed out"},
      {"impostor", "Bundle \"levels\" rejected: size is"},
  };
  // Server threads read current, and release is guarded by gate; the handler uses these locals by
  // reference, so they have to outlive its last call.
  std::atomic<size_t> current{0};
  std::mutex gate;
  std::condition_variable released;
  bool release = false;
  server.server().Get(
      "/asset-bundles/Android/levels", [&](const httplib::Request&, httplib::Response& response) {
        // Taken once when the request begins, so an answer still under way keeps its own case when
        // the test moves on to the next.
        std::string which = cases[current].name;
        if (which == "impostor") {
          response.set_content(impostor, "application/octet-stream");
        } else if (which == "timeout") {
          std::unique_lock lock(gate);
          // Holds the answer far longer than the loader's limit of 1 s. The 10 s are a bound in
          // case release is never set.
          released.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
          response.set_content(genuine, "application/octet-stream");
        } else {
          std::string half = genuine.substr(0, genuine.size() / 2);
          // Announces the full size but delivers half: the first call writes half and returns
          // true, and the next one, at an offset above 0, returns false and ends the transfer.
          // half is captured by value because the provider runs after the handler has returned.
          response.set_content_provider(genuine.size(), "application/octet-stream",
                                        [half](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset == 0) sink.write(half.data(), half.size());
                                          return offset == 0;
                                        });
        }
      });
  server.Start();
  AssetListLoaderSettings settings = Settings();
  // Short enough that the held answer times out quickly.
  settings.http.totalTimeout = std::chrono::milliseconds(1000);
  for (current = 0; current < std::size(cases); ++current) {
    const Case& c = cases[current];
    SCOPED_TRACE(c.name);
    logs.Clear();
    // The fallback is for one bundle at a time: levels comes from the application, while shared
    // and levels.patch, which depends on it, still come from the server build.
    EXPECT_EQ(Run(settings),
              (std::vector<Handled>{
                  {"shared", "server", false}, {"levels", "app", false}, {"levels.patch", "server", true}}));
    EXPECT_TRUE(Logged("Could not access asset bundle. Reverting to LOCAL version.\n:levels\n" +
                       std::string(c.expected)))
        << ::testing::PrintToString(logs.Messages());
    EXPECT_EQ(localList.Find("levels"), nullptr) << "only downloaded versions are recorded";
    // A failed download is neither recorded nor cached, so the next case has to ask the server for
    // levels again.
    EXPECT_FALSE(cache.CachedVersion("levels").has_value());
    // A ".part" name would be a half-written download left behind.
    for (const auto& name : FileNames(cache.Folder()))
      EXPECT_EQ(name.find(".part"), std::string::npos) << name;
  }
  {
    // release is set under the lock so that a handler between checking it and going to sleep
    // cannot miss the notification.
    std::lock_guard lock(gate);
    release = true;
  }
  released.notify_all();
  // The handler of the abandoned timed-out request reads this test's locals:
  // it must finish before they go.
  server.Stop();
}

TEST_F(AssetListLoaderTest, HostileServerManifestIsRefused) {
  std::string manifestBytes, buildError;
  // The archive itself is valid; only the name inside its manifest is bad, so the refusal comes
  // from checking the content and not from a failed read.
  ASSERT_TRUE(engine::WriteBundleArchive(
      manifestBytes,
      {{"AssetBundleManifest.json",
        R"({"bundles": [{"name": "../../escape", "version": 1, "size": 1, "crc": 1, "dependencies": []}]})"}},
      buildError));
  WriteFile(dir / "www/Android/Android", manifestBytes);
  server.Start();
  // The local manifest names the same bundles and versions, with the sizes of
  // the application's builds: the server's different bytes of the same
  // version are refused as well.
  EXPECT_EQ(Run(Settings()), AllFrom("app"));
  EXPECT_TRUE(Logged("Could not access SERVER manifest. Reverting to local.\n" + Url("Android") +
                     "\nAssetBundleManifest.json: \"bundles[0].name\" is not a safe bundle name"))
      << ::testing::PrintToString(logs.Messages());
  EXPECT_FALSE(cache.CachedVersion("Android").has_value()) << "an unreadable manifest is not kept";
  EXPECT_FALSE(std::filesystem::exists(dir / "escape"));
}

TEST_F(AssetListLoaderTest, StopsWhenTheLocalDataIsMissingToo) {
  server.Refuse();
  // With the server refusing too, levels has no source left and loading has to end with an error.
  std::filesystem::remove(dir / "app/Android/levels");
  Run(Settings(), false);
  EXPECT_TRUE(StartsWith(error,
                         "Could not load asset bundle levels from the server or from the "
                         "application data.\n"))
      << error;
  EXPECT_TRUE(logs.Contains(LogLevel::Error, error));
  EXPECT_FALSE(std::filesystem::exists(dir / "persistent/AssetList.json"))
      << "loading stopped before the list is saved";

  // Now the manifest is missing as well. It is needed before any bundle, so the error names the
  // manifest and no longer levels.
  std::filesystem::remove(dir / "app/Android/Android");
  const std::string manifestPath = (dir / "app/Android/Android").string();
  Run(Settings(), false);
  EXPECT_TRUE(StartsWith(error, "Could not access LOCAL manifest at: " + manifestPath + "\n")) << error;
}

TEST_F(AssetListLoaderTest, OfflineNeverContactsTheServer) {
  // The server is running and would answer, so a count of 0 shows that the loader did not ask.
  // Using local data is the normal course offline and gives no warning.
  server.Start();
  AssetListLoaderSettings offline = Settings();
  offline.forceOffline = true;
  EXPECT_EQ(Run(offline), AllFrom("app"));
  EXPECT_EQ(server.TotalRequests(), 0);
  EXPECT_TRUE(logs.Messages(LogLevel::Warning).empty());
}

TEST_F(AssetListLoaderTest, ReadsTheSavedListAndSurvivesACorruptOne) {
  server.Start();
  WriteFile(dir / "persistent/AssetList.json", "{ corrupt");
  Run(Settings());
  EXPECT_TRUE(Logged("Could not read LOCAL patch list, using default.\nAssetList.json: not valid JSON"));
  AssetList saved;
  std::string readError;
  ASSERT_TRUE(ReadAssetListFile(dir / "persistent/AssetList.json", saved, readError)) << readError;
  EXPECT_EQ(saved.list.size(), 3u) << "the corrupt list is replaced by a good one";

  // Offline, the saved list is both lists.
  logs.Clear();
  AssetListLoaderSettings offline = Settings();
  offline.forceOffline = true;
  // Made directly instead of through Run, because the test needs the loader's server list after
  // the load.
  AssetListLoader loader = MakeLoader(offline);
  RunToEnd(loader);
  EXPECT_EQ(loader.ServerUpdateList(), saved);
  EXPECT_FALSE(logs.Contains("No LOCAL patch list exists, using default"));
}

TEST_F(AssetListLoaderTest, DebugModePausesInGameTime) {
  server.Start();
  AssetListLoaderSettings offline = Settings();
  offline.forceOffline = true;
  // Without debug nothing waits: offline, the whole load runs when it starts.
  AssetListLoader quick = MakeLoader(offline);
  // StartRoutine runs the routine up to its first wait. This load has none, so it is complete when
  // the call returns, without a single frame.
  host.StartRoutine(quick.Load());
  EXPECT_TRUE(quick.Succeeded()) << quick.Error();

  // Offline in debug mode: 1 s after each list and each manifest step, 0.25 s
  // after each of the three bundles.
  offline.debug = true;
  // 0.25 s divides every pause evenly and is exact in binary, so the total below can be compared
  // exactly.
  h.SetFrameDelta(0.25f);
  AssetListLoader watched = MakeLoader(offline);
  const double start = h->time().time;
  host.StartRoutine(watched.Load());
  // Two frames are 0.5 s, still inside the first pause of 1 s, so only the first task counts as
  // completed.
  h.Step(2);
  EXPECT_EQ(watched.CompletedTasks(), 1) << "paused after the local list";
  ASSERT_TRUE(StepUntil(h, [&] { return watched.Finished(); }));
  EXPECT_TRUE(watched.Succeeded()) << watched.Error();
  // Two lists and two manifest steps at 1 s, plus three bundles at 0.25 s: 4 + 0.75 = 4.75 s.
  EXPECT_DOUBLE_EQ(h->time().time - start, 4.75);

  // Online, each server step pauses for 1 s as well.
  AssetListLoaderSettings online = Settings();
  online.debug = true;
  AssetListLoader slow = MakeLoader(online);
  const double onlineStart = h->time().time;
  RunToEnd(slow);
  EXPECT_TRUE(slow.Succeeded()) << slow.Error();
  // Only a lower bound: frames stepped while real transfers are under way add game time to the
  // pauses.
  EXPECT_GE(h->time().time - onlineStart, 5.75);
}

TEST_F(AssetListLoaderTest, StoppedMidTransferHandsNothingOver) {
  std::filesystem::remove(dir / "www/Android/AssetList.json");
  server.Hang("/asset-bundles/Android/AssetList.json");
  server.Start();
  AssetListLoader loader = MakeLoader(Settings());
  bool handed = false;
  loader.onBundle = [&](const LoadedBundle&) { handed = true; };
  // The routine gets a host of its own, so destroying that object stops the load while the world
  // and the fixture's host live on.
  engine::SceneObject& object = h.CreateObject("Short-lived host");
  object.AddComponent<RoutineHost>().StartRoutine(loader.Load());
  // Waits until the request has reached the server; otherwise the host might go before a transfer
  // had begun.
  StepUntil(h, [&] { return server.Requests("/asset-bundles/Android/AssetList.json") == 1; });
  h->objects().DestroyImmediate(object);
  // No frame is stepped in between: stopping the routine drops its request at once.
  EXPECT_EQ(h->Service<engine::HttpService>().PendingCount(), 0u);
  server.Stop();
  // Gives a late result frames in which to show up. A stopped loader hands over nothing and does
  // not count as finished.
  h.Step(20);
  EXPECT_FALSE(handed);
  EXPECT_FALSE(loader.Finished());
}

TEST_F(AssetListLoaderTest, StalledServerHoldsLoadingOnlyUntilTheDeadline) {
  // Every address of the server answers one byte a second.
  LoopbackServer stalled;
  stalled.Trickle("/asset-bundles/Android/.*");
  stalled.Start();
  // A download of an earlier run, recorded in the saved list, is in the cache.
  const std::string serverShared = engine::net_test::ReadFile(dir / "www/Android/shared");
  std::string storeError;
  // The cached bytes and the saved list both carry version 1, so shared can be taken from the
  // cache without an answer from the server.
  ASSERT_TRUE(cache.Store("shared", 1, serverShared, {}, storeError)) << storeError;
  AssetList saved;
  saved.SetVersion("shared", 1);
  std::string writeError;
  ASSERT_TRUE(WriteAssetListFile(dir / "persistent/AssetList.json", saved, writeError)) << writeError;

  AssetListLoaderSettings settings = Settings();
  settings.baseURL = stalled.Url() + "/asset-bundles";
  // The total limit of 60 s is far too long to end the stall within the time checked below. That
  // is left to the low speed limit and to the 1.5 s allowed for the server as a whole.
  settings.http.totalTimeout = std::chrono::seconds(60);
  settings.http.lowSpeedLimit = 100;
  settings.http.lowSpeedTime = std::chrono::seconds(1);
  settings.serverDeadline = std::chrono::milliseconds(1500);
  // Measured on the real clock, since game time moves only with the frames.
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(settings),
            (std::vector<Handled>{
                {"shared", "server", false}, {"levels", "app", false}, {"levels.patch", "app", true}}));
  // Far below the minutes the stalled requests would take; the margin is
  // for slow machines only.
  EXPECT_LT(std::chrono::steady_clock::now() - began, settings.serverDeadline + std::chrono::seconds(5));

  EXPECT_TRUE(Logged("Could not access SERVER patch list. Reverting to local.\n" + stalled.Url() +
                     "/asset-bundles/Android/AssetList.json\ntimed out: "))
      << ::testing::PrintToString(logs.Messages());
  EXPECT_TRUE(
      logs.Contains(LogLevel::Warning,
                    "The time for the bundle server (1500 ms in all) is used up: loading goes on from "
                    "the device cache and the application data"));
  for (const char* bundle : {"levels", "levels.patch"})
    EXPECT_TRUE(Logged("Could not access asset bundle. Reverting to LOCAL version.\n:" + std::string(bundle) +
                       "\nnot in the device cache"))
        << bundle;
  // Once the server's time is used up, bundles are not even asked for: the loader looks in the
  // cache and then in the application data.
  for (const char* bundle : {"shared", "levels", "levels.patch"})
    EXPECT_EQ(stalled.Requests("/asset-bundles/Android/" + std::string(bundle)), 0) << bundle;
  // The entry from the saved list survives a run that downloaded nothing.
  EXPECT_EQ(localList.Find("shared")->version, 1u);
}

TEST_F(AssetListLoaderTest, DependencyChainTooDeepStopsLoading) {
  // The shipped manifest chains bundle i to bundle i + 1, one more than the
  // loader follows.
  std::vector<engine::BundleManifestEntry> entries;
  // The bundles are b0 to b65. Counting b0 as depth 0, b64 sits at 64, the deepest allowed, and
  // b65 at 65 is the one the error names.
  const int chain = 66;
  for (int i = 0; i < chain; ++i) {
    std::string name = "b" + std::to_string(i);
    std::string bytes, buildError;
    ASSERT_TRUE(engine::WriteBundleArchive(bytes, {{"origin.json", "app"}}, buildError)) << buildError;
    WriteFile(dir / "deep/Android" / name, bytes);
    // Size and checksum are taken from the real bytes, so the depth of the chain is the only thing
    // wrong with these bundles.
    entries.push_back({name, 1, bytes.size(), engine::Crc32(bytes), {}});
    // The last bundle gets no dependency, so the chain ends there and does not name a bundle that
    // does not exist.
    if (i + 1 < chain) entries.back().dependencies = {"b" + std::to_string(i + 1)};
  }
  engine::BundleManifest manifest;
  std::string manifestError, manifestBytes;
  // Make accepts the long chain, so the limit checked here is the loader's own.
  ASSERT_TRUE(engine::BundleManifest::Make(entries, manifest, manifestError)) << manifestError;
  ASSERT_TRUE(engine::WriteBundleArchive(
      manifestBytes, {{std::string(engine::kBundleManifestEntry), engine::BundleManifestToJson(manifest)}},
      manifestError));
  WriteFile(dir / "deep/Android/Android", manifestBytes);

  AssetListLoaderSettings settings = Settings();
  // Offline, the manifest in the "deep" folder is the one the loader follows.
  settings.forceOffline = true;
  settings.assetBundleDirectory = dir / "deep";
  AssetListLoader loader = MakeLoader(settings);
  RunToEnd(loader);
  EXPECT_FALSE(loader.Succeeded());
  EXPECT_EQ(loader.Error(), "Could not load asset bundle b65: dependencies nest deeper than 64 bundles");
}

}  // namespace
}  // namespace Quillon
