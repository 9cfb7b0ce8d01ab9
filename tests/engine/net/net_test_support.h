#pragma once
// Helpers for the download and bundle tests: a scratch folder removed at the
// end of the test, a real HTTP server on a loopback port chosen by the system
// (cpp-httplib) that counts the requests it gets, and loops that hand
// transfers over (an HttpService on its own, or a headless world's frames)
// until a condition holds. Transfers finish in real time on the service's
// transfer thread, so the loops wait a millisecond of wall time per round.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/net/http_service.h"
#include "engine/routine/routine.h"
#include "engine/testing/headless_world.h"
#include "support/temp_dir.h"

namespace engine::net_test {

using TempDir = test_support::TempDir;

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files in a folder (names only), for checking that nothing was left behind.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class LoopbackServer {
 public:
  LoopbackServer() {
    // A handler that writes to a connection the client dropped must get an
    // error, not end the test program.
    signal(SIGPIPE, SIG_IGN);
    // One request per connection: an idle kept-alive connection would hold
    // Stop() for the server's keep-alive timeout (5 s).
    server_.set_keep_alive_max_count(1);
    server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
      std::lock_guard lock(mutex_);
      ++requests_[request.path];
      return httplib::Server::HandlerResponse::Unhandled;
    });
  }
  ~LoopbackServer() {
    Stop();
    if (refusing_ >= 0) close(refusing_);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& server() { return server_; }

  // Serves the files of `folder` under `mount`. Files take precedence over
  // handlers, so a path given a handler must not exist as a file.
  void Serve(const std::filesystem::path& folder, const std::string& mount = "/") {
    server_.set_mount_point(mount, folder.string());
  }
  // A handler that answers `body` with `status`.
  void Answer(const std::string& path, std::string body, int status = 200) {
    server_.Get(path, [body, status](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content(body, "application/octet-stream");
    });
  }

  // A handler that answers only once Release() is called (or the server stops).
  void Hang(const std::string& path) {
    server_.Get(path, [this](const httplib::Request&, httplib::Response& response) {
      std::unique_lock lock(mutex_);
      released_.wait_for(lock, std::chrono::seconds(10), [this] { return release_; });
      response.set_content("late", "text/plain");
    });
  }
  // A handler that announces `announced` bytes, sends `body` and drops the connection.
  void Truncate(const std::string& path, std::string body, size_t announced) {
    server_.Get(path, [body, announced](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(announced, "application/octet-stream",
                                    [body](size_t offset, size_t, httplib::DataSink& sink) {
                                      if (offset < body.size())
                                        sink.write(body.data() + offset, body.size() - offset);
                                      return offset < body.size();  // false: abort the rest
                                    });
    });
  }

  // A handler that answers 200 and then one byte a second, without end,
  // until the client goes or the server stops: a stalled server.
  void Trickle(const std::string& pattern) {
    server_.Get(pattern, [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider(
          "application/octet-stream", [this](size_t, httplib::DataSink& sink) {
            {
              std::unique_lock lock(mutex_);
              if (released_.wait_for(lock, std::chrono::seconds(1), [this] { return release_; }))
                return false;
            }
            return sink.is_writable() && sink.write("x", 1);
          });
    });
  }
  // A handler that redirects (302) to `location`.
  void Redirect(const std::string& path, std::string location) {
    server_.Get(path, [location](const httplib::Request&, httplib::Response& response) {
      response.set_redirect(location);
    });
  }

  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Takes an address that refuses every connection, in place of Start(): a
  // socket bound to a free loopback port that never listens. Unlike a server
  // started and stopped, the port stays taken until this object goes, so a
  // server of a test running beside this one cannot be given it and answer.
  void Refuse() {
    refusing_ = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(refusing_, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(refusing_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(refusing_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
  }
  // Stops listening. The port is then free again, for any program's taking:
  // a test that needs an address nobody answers uses Refuse().
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
  }
  int TotalRequests() const {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (auto& [path, count] : requests_) total += count;
    return total;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  int refusing_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::map<std::string, int> requests_;
};

// Runs `step` until `done()` holds; fails the test after `limit` of wall time
// (a safety net only: every transfer in these tests ends long before).
template <class Step, class Done>
bool RepeatUntil(Step step, Done done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "timed out waiting";
      return false;
    }
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Hands the service's finished transfers over until `done()` holds.
template <class F>
bool DispatchUntil(HttpService& http, F done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  return RepeatUntil([&] { http.Dispatch(); }, done, limit);
}

// Steps frames of the world until `done()` holds.
template <class F>
bool StepUntil(HeadlessWorld& h, F done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  return RepeatUntil([&] { h.Step(); }, done, limit);
}

// A component that hosts the routines of a test.
class RoutineHost : public ComponentOf<RoutineHost> {};

// Starts `routine` on a new host object and steps frames until it ends.
inline bool RunRoutine(HeadlessWorld& h, Routine routine) {
  RoutineRef running =
      h.CreateObject("Routine host").AddComponent<RoutineHost>().StartRoutine(std::move(routine));
  return StepUntil(h, [&] { return !running.IsRunning(); });
}

}  // namespace engine::net_test
