#include "engine/net/http_service.h"

#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/net/url.h"
#include "net_test_support.h"

namespace engine {
namespace {

using net_test::DispatchUntil;
using net_test::LoopbackServer;
using net_test::RoutineHost;
using net_test::StepUntil;
using net_test::TempDir;

class HttpServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (LoopbackServer* s : {&server, &other})
      s->server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("hello world", "text/plain");
      });
    server.server().Get("/big", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(5000, 'x'), "application/octet-stream");
    });
    server.Truncate("/truncated", std::string(100, 'a'), 1000);
    server.Hang("/slow");
    server.Trickle("/trickle");
    server.Redirect("/to-file", "file:///etc/passwd");
    server.Start();
    other.Start();
    server.Redirect("/same-host", server.Url() + "/hello");
    server.Redirect("/other-port", other.Url() + "/hello");
  }

  // Runs one GET to its end (callback form) and answers the response.
  HttpResponse Fetch(const std::string& url, HttpRequestOptions options = {}) {
    std::optional<HttpResponse> got;
    http.Get(url, std::move(options), [&](HttpResponse&& r) { got = std::move(r); });
    DispatchUntil(http, [&] { return got.has_value(); });
    return got.value_or(HttpResponse{});
  }

  LoopbackServer server;
  LoopbackServer other;
  HttpService http;
};

TEST_F(HttpServiceTest, DeliversBodyOnTheThreadThatDispatches) {
  std::thread::id ranOn;
  std::optional<HttpResponse> got;
  http.Get(server.Url() + "/hello", {}, [&](HttpResponse&& r) {
    ranOn = std::this_thread::get_id();
    got = std::move(r);
  });
  EXPECT_EQ(http.PendingCount(), 1u);
  DispatchUntil(http, [&] { return got.has_value(); });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  ASSERT_TRUE(got->ok) << got->errorText;
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, "hello world");
  EXPECT_EQ(got->errorText, "");
  EXPECT_EQ(http.PendingCount(), 0u);
}

TEST_F(HttpServiceTest, ReportsEveryFailureAsFailure) {
  LoopbackServer down;
  down.Refuse();
  const std::string downUrl = down.Url() + "/hello";

  HttpRequestOptions small;
  small.maxBodyBytes = 1000;
  HttpRequestOptions quick;
  quick.totalTimeout = std::chrono::milliseconds(200);
  // The total timeout stays long: only the low-speed limit can end this one
  // before the wait of DispatchUntil gives up.
  HttpRequestOptions impatient;
  impatient.lowSpeedLimit = 100;
  impatient.lowSpeedTime = std::chrono::seconds(1);

  struct Case {
    const char* name;
    std::string url;
    HttpRequestOptions options;
    HttpError error;
    long status;
  };
  const Case cases[] = {
      {"missing file", server.Url() + "/missing", {}, HttpError::HttpStatus, 404},
      {"server down", downUrl, {}, HttpError::ConnectionFailed, 0},
      {"truncated body", server.Url() + "/truncated", {}, HttpError::Truncated, 200},
      {"body over the cap", server.Url() + "/big", small, HttpError::BodyTooLarge, 200},
      {"timeout", server.Url() + "/slow", quick, HttpError::Timeout, 0},
      {"one byte a second", server.Url() + "/trickle", impatient, HttpError::Timeout, 200},
      {"not http", "file:///etc/passwd", {}, HttpError::InvalidUrl, 0},
      {"no scheme", "127.0.0.1/hello", {}, HttpError::InvalidUrl, 0},
      {"redirect to a file", server.Url() + "/to-file", {}, HttpError::InvalidUrl, 302},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse r = Fetch(c.url, c.options);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error) << r.errorText;
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.errorText.empty());
    EXPECT_TRUE(r.body.empty());
  }
}

TEST_F(HttpServiceTest, RedirectToAnotherHostOrPortIsLogged) {
  LogCapture logs(false);
  HttpResponse same = Fetch(server.Url() + "/same-host");
  ASSERT_TRUE(same.ok) << same.errorText;
  EXPECT_TRUE(same.redirectedTo.empty());
  EXPECT_TRUE(logs.Messages(LogLevel::Warning).empty());

  HttpResponse moved = Fetch(server.Url() + "/other-port");
  ASSERT_TRUE(moved.ok) << moved.errorText;
  EXPECT_EQ(moved.body, "hello world");
  EXPECT_EQ(moved.redirectedTo, other.Url());
  EXPECT_EQ(logs.Messages(LogLevel::Warning),
            std::vector<std::string>{"HTTP redirect to another host or port: " + server.Url() + " -> " +
                                     other.Url()});
}

TEST_F(HttpServiceTest, StreamsToFileAndRemovesItOnFailure) {
  TempDir dir;
  HttpRequestOptions toFile;
  toFile.destinationFile = dir / "hello.part";
  HttpResponse ok = Fetch(server.Url() + "/hello", toFile);
  ASSERT_TRUE(ok.ok) << ok.errorText;
  EXPECT_TRUE(ok.body.empty());
  EXPECT_EQ(ok.bytesReceived, 11u);
  EXPECT_EQ(net_test::ReadFile(dir / "hello.part"), "hello world");

  toFile.destinationFile = dir / "truncated.part";
  HttpResponse cut = Fetch(server.Url() + "/truncated", toFile);
  EXPECT_EQ(cut.error, HttpError::Truncated);
  toFile.destinationFile = dir / "missing.part";
  HttpResponse missing = Fetch(server.Url() + "/missing", toFile);
  EXPECT_EQ(missing.error, HttpError::HttpStatus);
  EXPECT_EQ(net_test::FileNames(dir.Path()), std::vector<std::string>{"hello.part"});
}

TEST_F(HttpServiceTest, CancelledTransferNeverCallsBackAndLeavesNoFile) {
  TempDir dir;
  HttpRequestOptions toFile;
  toFile.destinationFile = dir / "slow.part";
  bool called = false;
  HttpRequestId id = http.Get(server.Url() + "/slow", toFile, [&](HttpResponse&&) { called = true; });
  // Wait until the request reached the server, so the transfer is live.
  DispatchUntil(http, [&] { return server.Requests("/slow") == 1; });
  http.Cancel(id);
  EXPECT_EQ(http.PendingCount(), 0u);
  server.Stop();  // lets the handler answer; the answer must go nowhere
  for (int i = 0; i < 50; ++i) {
    http.Dispatch();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(called);
  EXPECT_TRUE(http.Progress(id).finished);
  EXPECT_TRUE(net_test::FileNames(dir.Path()).empty());
}

// What a routine saw of its transfers.
struct Seen {
  std::thread::id thread;
  std::vector<std::string> bodies;
  bool resumed = false;
};

// Two transfers side by side, awaited one after the other.
Routine FetchBoth(HttpService& http, std::string first, std::string second, Seen& seen) {
  HttpTransfer a = http.Get(first);
  HttpTransfer b = http.Get(second);
  HttpResponse ra = co_await a;
  HttpResponse rb = co_await b;
  seen.thread = std::this_thread::get_id();
  seen.bodies = {ra.body, rb.body};
}

Routine AwaitOne(HttpService& http, std::string url, HttpRequestOptions options, Seen& seen) {
  HttpResponse r = co_await http.Get(std::move(url), std::move(options));
  seen.resumed = true;
  seen.bodies.push_back(r.body);
}

TEST_F(HttpServiceTest, RoutinesAwaitTransfersOfTheirWorld) {
  HeadlessWorld h;
  HttpService& worldHttp = h->Service<HttpService>();
  RoutineHost& host = h.CreateObject("Host").AddComponent<RoutineHost>();
  Seen seen;
  RoutineRef running =
      host.StartRoutine(FetchBoth(worldHttp, server.Url() + "/hello", other.Url() + "/hello", seen));
  EXPECT_EQ(worldHttp.PendingCount(), 2u);
  // The world's frames hand the answers over; nobody dispatches by hand.
  ASSERT_TRUE(StepUntil(h, [&] { return !running.IsRunning(); }));
  EXPECT_EQ(seen.thread, std::this_thread::get_id());
  EXPECT_EQ(seen.bodies, (std::vector<std::string>{"hello world", "hello world"}));
  EXPECT_EQ(worldHttp.PendingCount(), 0u);

  // A second world has a service of its own that knows nothing of these.
  HeadlessWorld second;
  EXPECT_NE(&second->Service<HttpService>(), &worldHttp);
  EXPECT_EQ(second->Service<HttpService>().PendingCount(), 0u);
}

TEST_F(HttpServiceTest, StoppedRoutineCancelsItsTransfer) {
  TempDir dir;
  HeadlessWorld h;
  HttpService& worldHttp = h->Service<HttpService>();
  HttpRequestOptions toFile;
  toFile.destinationFile = dir / "slow.part";
  Seen seen;
  RoutineHost& host = h.CreateObject("Host").AddComponent<RoutineHost>();
  RoutineRef running = host.StartRoutine(AwaitOne(worldHttp, server.Url() + "/slow", toFile, seen));
  StepUntil(h, [&] { return server.Requests("/slow") == 1; });
  host.StopRoutine(running);
  EXPECT_EQ(worldHttp.PendingCount(), 0u);
  server.Stop();  // lets the handler answer; the answer must go nowhere
  // The transfer thread removes the file once it has dropped the transfer.
  EXPECT_TRUE(StepUntil(h, [&] { return net_test::FileNames(dir.Path()).empty(); }));
  h.Step(5);
  EXPECT_FALSE(seen.resumed);
}

TEST_F(HttpServiceTest, WorldGoingCancelsTransfersInFlight) {
  TempDir dir;
  Seen seen;
  bool called = false;
  {
    HeadlessWorld h;
    HttpService& worldHttp = h->Service<HttpService>();
    HttpRequestOptions toFile;
    toFile.destinationFile = dir / "awaited.part";
    h.CreateObject("Host").AddComponent<RoutineHost>().StartRoutine(
        AwaitOne(worldHttp, server.Url() + "/slow", toFile, seen));
    toFile.destinationFile = dir / "called.part";
    worldHttp.Get(server.Url() + "/slow", toFile, [&](HttpResponse&&) { called = true; });
    StepUntil(h, [&] { return server.Requests("/slow") == 2; });
  }
  server.Stop();
  EXPECT_FALSE(seen.resumed);
  EXPECT_FALSE(called);
  EXPECT_TRUE(net_test::FileNames(dir.Path()).empty());
}

TEST(UrlTest, AppendUrlPathEncodesPartsAndJoinsOnce) {
  EXPECT_EQ(AppendUrlPath("http://h/asset-bundles", "Android/AssetList.json"),
            "http://h/asset-bundles/Android/AssetList.json");
  EXPECT_EQ(AppendUrlPath("http://h/asset-bundles/", "Android/my themes.patch"),
            "http://h/asset-bundles/Android/my%20themes.patch");
  EXPECT_EQ(AppendUrlPath("http://h", "a?b#c%"), "http://h/a%3Fb%23c%25");
}

TEST(UrlTest, OriginKeepsOnlySchemeHostAndPort) {
  EXPECT_EQ(UrlOrigin("https://user:secret@Example.com/a/b?token=1"), "https://Example.com:443");
  EXPECT_EQ(UrlOrigin("http://127.0.0.1:8080/x"), "http://127.0.0.1:8080");
  EXPECT_EQ(UrlOrigin("not an address"), "");
}

}  // namespace
}  // namespace engine
