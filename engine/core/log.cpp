/*
 * Writes each log line to stderr, if that is on, and then to the installed sinks, through one
 * process-wide state. Capturing uses the same path: a capture installs itself as a sink, copies
 * lines into its own list, and on destruction removes the sink and restores the earlier stderr
 * setting. Captures that overlap must therefore end in reverse order of creation.
 */
#include "engine/core/log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

struct SinkEntry {
  int token;
  Log::Sink sink;
};

struct LogState {
  std::mutex mutex;
  std::vector<SinkEntry> sinks;
  int nextToken = 1;
  // Atomic because Write reads it before taking the mutex.
  std::atomic<bool> stderrEnabled{true};
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: logging works during exit
  return *state;
}

void WriteStderr(LogLevel level, std::string_view message) {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  // Keeps only the part within the second: 1234567 ms since the epoch gives 567, printed as .567.
  auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  // A string_view need not end in a null byte, so its length is passed as the precision.
  std::fprintf(stderr, "%s.%03dZ [%.*s] %.*s\n", stamp, static_cast<int>(millis),
               static_cast<int>(LogLevelName(level).size()), LogLevelName(level).data(),
               static_cast<int>(message.size()), message.data());
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

namespace Log {
void Write(LogLevel level, std::string_view message) {
  LogState& state = State();
  if (state.stderrEnabled.load(std::memory_order_relaxed)) WriteStderr(level, message);
  std::lock_guard lock(state.mutex);
  // Sinks run with the mutex held, so a sink must not log, add or remove sinks: the mutex is not
  // recursive. In return, once RemoveSink is back, no call to that sink is still running.
  for (auto& entry : state.sinks) entry.sink(level, message);
}
void Info(std::string_view message) { Write(LogLevel::Info, message); }
void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Error(std::string_view message) { Write(LogLevel::Error, message); }

int AddSink(Sink sink) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  int token = state.nextToken++;
  state.sinks.push_back({token, std::move(sink)});
  return token;
}

void RemoveSink(int token) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  std::erase_if(state.sinks, [token](const SinkEntry& e) { return e.token == token; });
}

void SetStderrEnabled(bool enabled) { State().stderrEnabled.store(enabled); }
}  // namespace Log

LogCapture::LogCapture(bool echoToStderr) {
  previousEcho_ = State().stderrEnabled.load();
  // A nested capture can silence stderr but not turn it back on when an outer one switched it off.
  Log::SetStderrEnabled(echoToStderr && previousEcho_);
  token_ = Log::AddSink([this](LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(message)});
  });
}

LogCapture::~LogCapture() {
  // Waits for a Write that is calling sinks, so none reaches the members once they are destroyed.
  Log::RemoveSink(token_);
  Log::SetStderrEnabled(previousEcho_);
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Messages() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& line : lines_) out.push_back(line.message);
  return out;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& line : lines_)
    if (line.level == level) out.push_back(line.message);
  return out;
}

// Takes no lock here, as Count locks the same mutex.
bool LogCapture::Contains(std::string_view message) const { return Count(message) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view message) const {
  std::lock_guard lock(mutex_);
  for (auto& line : lines_)
    if (line.level == level && line.message == message) return true;
  return false;
}

size_t LogCapture::Count(std::string_view message) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (auto& line : lines_)
    if (line.message == message) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
