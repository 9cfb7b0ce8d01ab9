/*
 * Runs an HttpClient against a loopback server and checks that each transfer ends in the expected
 * way: one response, a named error, or silence after a cancel. Get only starts a transfer; its
 * callback runs later, when the test polls the client or calls DispatchHttpTransfers. The tests
 * therefore loop until a flag, an optional or the server's request count changes. Transfers to a
 * file are checked through a temporary folder, where only a completed download may leave anything
 * behind.
 */
#include "engine/net/http_client.h"

#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "net_test_support.h"

namespace engine {
namespace {

using net_test::LoopbackServer;
using net_test::PollUntil;
using net_test::TempDir;

// The client is declared after the server and so is destroyed first, while the server still
// exists.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("hello world", "text/plain");
    });
    server.server().Get("/big", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(5000, 'x'), "application/octet-stream");
    });
    // Sends 100 bytes but announces 1000.
    server.Truncate("/truncated", std::string(100, 'a'), 1000);
    server.Hang("/slow");
    server.Start();
  }

  // Runs one GET to its end and answers the response.
  HttpResponse Fetch(const std::string& url, HttpRequestOptions options = {}) {
    // The optional tells "no answer yet" from an empty answer. The callback writes to this local,
    // so polling has to go on until it has run. Should no answer come, the caller gets a default
    // response instead of a read from an empty optional.
    std::optional<HttpResponse> got;
    client.Get(
        url, [&](HttpResponse&& r) { got = std::move(r); }, std::move(options));
    PollUntil(client, [&] { return got.has_value(); });
    return got.value_or(HttpResponse{});
  }

  LoopbackServer server;
  HttpClient client;
};

TEST_F(HttpClientTest, DeliversBodyOnTheThreadThatPolls) {
  // A default thread id matches no running thread, so the comparison below also fails if the
  // callback never set it.
  std::thread::id ranOn;
  std::optional<HttpResponse> got;
  client.Get(server.Url() + "/hello", [&](HttpResponse&& r) {
    ranOn = std::this_thread::get_id();
    got = std::move(r);
  });
  PollUntil(client, [&] { return got.has_value(); });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  ASSERT_TRUE(got->ok) << got->errorText;
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, "hello world");
  EXPECT_EQ(got->errorText, "");
  EXPECT_EQ(client.PendingCount(), 0u);
}

TEST_F(HttpClientTest, ReportsEveryFailureAsFailure) {
  // Starting and then stopping a server yields a well-formed URL at which nothing listens any
  // more. The URL is taken while the server is still up.
  LoopbackServer down;
  down.Start();
  const std::string downUrl = down.Url() + "/hello";
  down.Stop();

  HttpRequestOptions small;
  // Below the 5000 bytes of /big, so that body goes over the cap.
  small.maxBodyBytes = 1000;
  HttpRequestOptions quick;
  quick.totalTimeout = std::chrono::milliseconds(200);

  struct Case {
    const char* name;
    std::string url;
    HttpRequestOptions options;
    HttpError error;
    long status;
  };
  // The status is 200 where the headers arrived before the transfer failed, as with a short or
  // oversized body, and 0 where no status line was ever received.
  const Case cases[] = {
      {"missing file", server.Url() + "/missing", {}, HttpError::HttpStatus, 404},
      {"server down", downUrl, {}, HttpError::ConnectionFailed, 0},
      {"truncated body", server.Url() + "/truncated", {}, HttpError::Truncated, 200},
      {"body over the cap", server.Url() + "/big", small, HttpError::BodyTooLarge, 200},
      {"timeout", server.Url() + "/slow", quick, HttpError::Timeout, 0},
      {"not http", "file:///etc/passwd", {}, HttpError::InvalidUrl, 0},
      {"no scheme", "127.0.0.1/hello", {}, HttpError::InvalidUrl, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse r = Fetch(c.url, c.options);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error) << r.errorText;
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.errorText.empty());
    // Holds for the truncated case too: the 100 bytes that did arrive are not handed out.
    EXPECT_TRUE(r.body.empty());
  }
}

TEST_F(HttpClientTest, StreamsToFileAndRemovesItOnFailure) {
  TempDir dir;
  HttpRequestOptions toFile;
  toFile.destinationFile = dir / "hello.part";
  HttpResponse ok = Fetch(server.Url() + "/hello", toFile);
  ASSERT_TRUE(ok.ok) << ok.errorText;
  // With a destination file the body stays empty and bytesReceived carries the size: 11 for "hello
  // world".
  EXPECT_TRUE(ok.body.empty());
  EXPECT_EQ(ok.bytesReceived, 11u);
  EXPECT_EQ(net_test::ReadFile(dir / "hello.part"), "hello world");

  // The options are reused with a new name each time, so a leftover in the listing below would
  // show which failure caused it.
  toFile.destinationFile = dir / "truncated.part";
  HttpResponse cut = Fetch(server.Url() + "/truncated", toFile);
  EXPECT_EQ(cut.error, HttpError::Truncated);
  toFile.destinationFile = dir / "missing.part";
  HttpResponse missing = Fetch(server.Url() + "/missing", toFile);
  EXPECT_EQ(missing.error, HttpError::HttpStatus);
  EXPECT_EQ(net_test::FileNames(dir.Path()), std::vector<std::string>{"hello.part"});
}

TEST_F(HttpClientTest, CancelledTransferNeverCallsBackAndLeavesNoFile) {
  TempDir dir;
  HttpRequestOptions toFile;
  toFile.destinationFile = dir / "slow.part";
  bool called = false;
  HttpRequestId id = client.Get(
      server.Url() + "/slow", [&](HttpResponse&&) { called = true; }, toFile);
  // Wait until the request reached the server, so the transfer is live.
  PollUntil(client, [&] { return server.Requests("/slow") == 1; });
  client.Cancel(id);
  // Cancelling takes effect at once, without a poll in between.
  EXPECT_EQ(client.PendingCount(), 0u);
  server.Stop();  // lets the handler answer; the answer must go nowhere
  // Fifty rounds of 2 ms give a stray callback at least 100 ms to show up.
  for (int i = 0; i < 50; ++i) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(called);
  // A cancelled id can still be asked for its progress and counts as finished.
  EXPECT_TRUE(client.Progress(id).finished);
  EXPECT_TRUE(net_test::FileNames(dir.Path()).empty());
}

TEST_F(HttpClientTest, PostedActionsAndDispatchRunOnlyFromPolling) {
  std::vector<std::string> order;
  // Posted actions wait in the same way as transfers: nothing runs inside Post or Get, and both
  // count as pending.
  client.Post([&] { order.push_back("posted"); });
  client.Get(server.Url() + "/hello", [&](HttpResponse&&) { order.push_back("transfer"); });
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(client.PendingCount(), 2u);
  // The deadline turns a lost callback into a failed comparison instead of an endless loop.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (order.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    // Takes no client, yet it has to reach this one and run its callbacks.
    DispatchHttpTransfers();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "transfer"}));
}

TEST_F(HttpClientTest, DestroyingClientAbandonsTransfers) {
  TempDir dir;
  bool called = false;
  {
    // The inner scope destroys the client while its request still hangs on the server. The flag
    // and the folder are declared outside, so they outlive it and can be checked afterwards.
    HttpClient local;
    HttpRequestOptions toFile;
    toFile.destinationFile = dir / "slow.part";
    local.Get(
        server.Url() + "/slow", [&](HttpResponse&&) { called = true; }, toFile);
    PollUntil(local, [&] { return server.Requests("/slow") == 1; });
  }
  // Dispatching must cope with a client that is already gone. The file check below does not wait,
  // so the partial file has to be removed by then.
  DispatchHttpTransfers();
  EXPECT_FALSE(called);
  EXPECT_TRUE(net_test::FileNames(dir.Path()).empty());
}

// Slashes in the path stay separators, and a slash at the end of the base is not doubled. A space,
// "?", "#" and "%" are escaped, since left as they are the last three would start a query, a
// fragment or an escape.
TEST(AppendUrlPathTest, EncodesPartsAndJoinsOnce) {
  EXPECT_EQ(AppendUrlPath("http://h/asset-bundles", "Android/AssetList.json"),
            "http://h/asset-bundles/Android/AssetList.json");
  EXPECT_EQ(AppendUrlPath("http://h/asset-bundles/", "Android/my themes.patch"),
            "http://h/asset-bundles/Android/my%20themes.patch");
  EXPECT_EQ(AppendUrlPath("http://h", "a?b#c%"), "http://h/a%3Fb%23c%25");
}

}  // namespace
}  // namespace engine
