/*
 * Reads and writes whole files through POSIX descriptors, repeating a read or write that a signal
 * interrupts. WriteFileAtomically builds on the other helpers: WriteAndSync fills a temporary
 * file, a rename puts it over the target, and SyncPath flushes the folder.
 */
#include "engine/assets/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

bool ReadWholeFile(const fs::path& path, uint64_t maxBytes, std::string& out, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "Could not read " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::string data;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "Could not read " + path.string() + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    // Tested before the append, so data never grows past maxBytes; a file of exactly maxBytes
    // passes.
    if (data.size() + static_cast<uint64_t>(n) > maxBytes) {
      error = "Could not read " + path.string() + ": larger than " + std::to_string(maxBytes) + " bytes";
      ::close(fd);
      return false;
    }
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  out = std::move(data);
  return true;
}

bool SyncPath(const fs::path& path) {
  // Read-only, because a folder cannot be opened for writing.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool WriteAndSync(const fs::path& path, std::string_view bytes, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "Could not write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  const char* data = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (ok && left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    // write may take only part: of 100,000 bytes, 65,536 written leaves 34,464 for the next round.
    // Zero counts as failure, or the loop might not end.
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (ok) ok = ::fsync(fd) == 0;
  // Saved before close, which may change errno.
  int failure = ok ? 0 : errno;
  // close can report a late write error; an earlier failure keeps its own code.
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    error = "Could not write " + path.string() + ": " + std::strerror(failure ? failure : EIO);
    std::error_code ec;
    fs::remove(path, ec);
  }
  return ok;
}

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::string& error) {
  static std::atomic<uint64_t> counter{0};
  fs::path temporary = path;
  // Staying in the target's folder keeps the rename within one file system; the process id and
  // counter keep parallel writers apart.
  temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  if (!WriteAndSync(temporary, bytes, error)) return false;
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    error = "Could not write " + path.string() + ": " + ec.message();
    return false;
  }
  // A bare file name has no parent path, so the current folder is flushed instead.
  SyncPath(path.has_parent_path() ? path.parent_path() : fs::path("."));
  return true;
}

}  // namespace engine
