/*
 * Fetches asset bundles over real HTTP from a loopback server and checks what ends up in the
 * result and in the cache on disk. The fixture packs a small archive, puts it into the served
 * folder and adds one route that cuts its body short and one that hangs. Fetch builds a request
 * and drives the FetchBundle routine on a headless world until it is done. Whether a bundle came
 * from the network or the cache is judged by fromCache together with the server's request counts,
 * and the names in the cache folder show what was kept or cleaned up.
 */
#include "engine/net/bundle_download.h"

#include <gtest/gtest.h>

#include "engine/net/url.h"
#include "net_test_support.h"

namespace engine {
namespace {

using net_test::FileNames;
using net_test::LoopbackServer;
using net_test::RoutineHost;
using net_test::RunRoutine;
using net_test::TempDir;

// Passes the awaited result out through a reference. The service, the cache and out are held by
// reference while the routine is suspended, so they must outlive it; the request is taken by value
// and belongs to the routine.
Routine FetchInto(HttpService& http, BundleCache& cache, BundleRequest request, BundleResult& out) {
  out = co_await FetchBundle(http, cache, std::move(request));
}

class BundleDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here ends SetUp and makes gtest skip the test body, so no test runs without
    // a valid archive.
    ASSERT_TRUE(WriteBundleArchive(bytes, {{"theme.json", R"({"name":"Forest"})"}}, error));
    net_test::WriteFile(dir / "www/Android/themes", bytes);
    server.Serve(dir / "www");
    // Sends half of the archive but announces its full length, so the client can tell that the
    // body is short.
    server.Truncate("/Android/truncated", bytes.substr(0, bytes.size() / 2), bytes.size());
    server.Hang("/Android/slow");
    server.Start();
  }

  // The path serves both as the end of the URL and as the bundle's name, which is how a test slips
  // in a name such as "../themes".
  BundleRequest Request(const std::string& path, uint32_t version, BundleExpectation expect = {}) const {
    BundleRequest request;
    request.url = AppendUrlPath(server.Url(), "Android/" + path);
    request.name = path;
    request.version = version;
    request.expect = expect;
    return request;
  }

  BundleResult Fetch(BundleRequest request) {
    BundleResult got;
    RunRoutine(h, FetchInto(h->Service<HttpService>(), cache, std::move(request), got));
    return got;
  }
  BundleResult Fetch(const std::string& path, uint32_t version, BundleExpectation expect = {}) {
    return Fetch(Request(path, version, expect));
  }

  // The order matters: the cache path is built from dir, and since members are destroyed in
  // reverse, the folder goes last, after the cache, the world and the server.
  TempDir dir;
  std::string bytes;
  LoopbackServer server;
  HeadlessWorld h;
  BundleCache cache{dir / "cache"};
};

TEST_F(BundleDownloadTest, DownloadsOnceThenServesFromCache) {
  BundleResult first = Fetch("themes", 5, {bytes.size(), Crc32(bytes)});
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_FALSE(first.fromCache);
  EXPECT_TRUE(first.archive->Contains("theme.json"));
  EXPECT_EQ(server.Requests("/Android/themes"), 1);

  BundleResult second = Fetch("themes", 5);
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_TRUE(second.fromCache);
  EXPECT_EQ(server.Requests("/Android/themes"), 1) << "same name and version: no download";

  BundleResult newer = Fetch("themes", 6);
  ASSERT_TRUE(newer.ok) << newer.error;
  EXPECT_FALSE(newer.fromCache);
  EXPECT_EQ(server.Requests("/Android/themes"), 2);
  // Storing version 6 has removed the file of version 5, so one version per name remains.
  EXPECT_EQ(FileNames(dir / "cache"), std::vector<std::string>{"themes.6.bundle"});
}

TEST_F(BundleDownloadTest, FailuresKeepTheCacheClean) {
  struct Case {
    const char* name;
    std::string path;
    BundleExpectation expect;
    HttpError httpError;
    const char* expected;
  };
  // In the manifest case the transfer itself succeeds, hence HttpError::None; the size is left
  // unchecked and only the CRC-32 differs. The hostile name also reports no HTTP error, because it
  // is refused before a transfer.
  const Case cases[] = {
      {"truncated", "truncated", {}, HttpError::Truncated, "truncated body"},
      {"missing", "missing", {}, HttpError::HttpStatus, "HTTP error 404"},
      {"manifest disagrees", "themes", {std::nullopt, 12345u}, HttpError::None, "CRC-32 is"},
      {"hostile name", "../themes", {}, HttpError::None, "Bundle \"../themes\" rejected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BundleResult r = Fetch(c.path, 1, c.expect);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.archive, nullptr);
    EXPECT_EQ(r.httpError, c.httpError);
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    EXPECT_TRUE(FileNames(dir / "cache").empty());
  }
  EXPECT_EQ(server.Requests("/themes"), 0) << "a hostile name is never requested";
}

TEST_F(BundleDownloadTest, DamagedCachedCopyIsDownloadedAgain) {
  ASSERT_TRUE(Fetch("themes", 1).ok);
  // Overwrites the stored file under its own name, so the next fetch finds an entry but cannot use
  // its contents.
  net_test::WriteFile(cache.PathFor("themes", 1), "scribbled over");
  BundleResult again = Fetch("themes", 1);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_FALSE(again.fromCache);
  EXPECT_EQ(server.Requests("/Android/themes"), 2);
}

TEST_F(BundleDownloadTest, CacheOnlyNeverAsksTheServer) {
  BundleRequest request = Request("themes", 3);
  request.cacheOnly = true;
  BundleResult missing = Fetch(request);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "not in the device cache");
  EXPECT_EQ(server.TotalRequests(), 0);

  // This request may use the network and fills the cache. It accounts for the single request
  // counted below, so the cache-only fetch after it added none.
  ASSERT_TRUE(Fetch("themes", 3).ok);
  BundleResult cached = Fetch(request);
  ASSERT_TRUE(cached.ok) << cached.error;
  EXPECT_TRUE(cached.fromCache);
  EXPECT_EQ(server.TotalRequests(), 1);
}

TEST_F(BundleDownloadTest, StoppedFetchLeavesNothingInTheCache) {
  BundleResult got;
  RoutineHost& host = h.CreateObject("Host").AddComponent<RoutineHost>();
  RoutineRef running =
      host.StartRoutine(FetchInto(h->Service<HttpService>(), cache, Request("slow", 1), got));
  // Once the server has the request it keeps it hanging, so the fetch is caught halfway and cannot
  // finish by itself.
  net_test::StepUntil(h, [&] { return server.Requests("/Android/slow") == 1; });
  EXPECT_FALSE(FileNames(dir / "cache").empty()) << "the download goes to a temporary file of the cache";
  host.StopRoutine(running);
  // The transfer thread removes the file once it has dropped the transfer.
  EXPECT_TRUE(net_test::StepUntil(h, [&] { return FileNames(dir / "cache").empty(); }));
}

}  // namespace
}  // namespace engine
