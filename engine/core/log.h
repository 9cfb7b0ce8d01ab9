#pragma once
// Logging at three levels. Lines go to every installed sink; by default one
// sink writes "<UTC timestamp> [level] message" to stderr. Tests install a
// LogCapture to assert the system's own messages verbatim.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string message;
};

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

using Sink = std::function<void(LogLevel, std::string_view)>;
// Adds a sink and answers a token for RemoveSink. Safe from any thread.
int AddSink(Sink sink);
void RemoveSink(int token);
// Turns the stderr sink on or off (tests that capture usually keep it on).
void SetStderrEnabled(bool enabled);
}  // namespace Log

// Collects every line written while it lives. Thread-safe.
class LogCapture {
 public:
  explicit LogCapture(bool echoToStderr = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  std::vector<std::string> Messages() const;
  std::vector<std::string> Messages(LogLevel level) const;
  bool Contains(std::string_view message) const;
  bool Contains(LogLevel level, std::string_view message) const;
  size_t Count(std::string_view message) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  int token_;
  bool previousEcho_;
};

}  // namespace engine
