/*
 * Fills a Platform from the Linux machine and takes vibration requests for a device that has no
 * vibrator. DetectPlatform looks up the folders that were left empty, creates the data folder and
 * then reads or makes the device id inside it, so the folder has to be settled first. Paths and a
 * device id that the caller has already set are kept, while the language is overwritten. Both
 * Vibrate forms end in the same two counters.
 */
#include "engine/platform/platform.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <sys/random.h>
#include <sys/utsname.h>

#include "engine/core/log.h"
#include "engine/platform/system_language.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The product name is appended except under BOUNCER_DATA_DIR, which is taken as the whole path.
std::string DefaultPersistentPath(const std::string& product) {
  if (std::string dir = Env("BOUNCER_DATA_DIR"); !dir.empty()) return dir;
  if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty()) return (fs::path(xdg) / product).string();
  if (std::string home = Env("HOME"); !home.empty())
    return (fs::path(home) / ".local" / "share" / product).string();
  return (fs::temp_directory_path() / product).string();
}

std::string DefaultContentPath() {
  if (std::string dir = Env("BOUNCER_CONTENT_DIR"); !dir.empty()) return dir;
  std::error_code ec;
  // The shipped content sits next to the executable's source tree in
  // development builds and next to the executable when installed.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Climbs from the executable's folder and stops before the root: for /opt/app/bin/game it
    // tries /opt/app/bin/content, /opt/app/content and /opt/content.
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
      if (fs::is_directory(dir / "content", ec)) return (dir / "content").string();
  }
  return (fs::current_path(ec) / "content").string();
}

std::string RandomHex(size_t bytes) {
  std::string out;
  unsigned char buffer[32];
  bytes = std::min(bytes, sizeof buffer);
  // A short or failed read gives an empty string rather than a partly random one.
  if (getrandom(buffer, bytes, 0) != static_cast<ssize_t>(bytes)) return {};
  static const char* digits = "0123456789abcdef";
  for (size_t i = 0; i < bytes; ++i) {
    out += digits[buffer[i] >> 4];
    out += digits[buffer[i] & 15];
  }
  return out;
}

// A random id made on first run and kept in the data folder: stable for the
// device, never derived from hardware serials.
std::string LoadOrMakeDeviceId(const fs::path& folder) {
  fs::path file = folder / "device-id";
  std::ifstream in(file);
  std::string id;
  // Only a first word of exactly 32 characters is accepted, the length that RandomHex(16) gives; a
  // missing or cut-off file leads to a new id that replaces it.
  if (in >> id && id.size() == 32) return id;
  id = RandomHex(16);
  std::ofstream out(file, std::ios::trunc);
  if (!(out << id << '\n')) Log::Warning("Could not store the device id in " + file.string());
  return id;
}

}  // namespace

void DetectPlatform(Platform& platform) {
  struct utsname name {};
  if (uname(&name) == 0)
    platform.operatingSystem = std::string(name.sysname) + " " + name.release + " " + name.machine;
  if (platform.persistentDataPath.empty())
    platform.persistentDataPath = DefaultPersistentPath(platform.productName);
  if (platform.dataPath.empty()) platform.dataPath = DefaultContentPath();
  std::error_code ec;
  fs::create_directories(platform.persistentDataPath, ec);
  if (ec) Log::Error("Could not create the data folder " + platform.persistentDataPath + ": " + ec.message());
  if (platform.deviceUniqueIdentifier.empty())
    platform.deviceUniqueIdentifier = LoadOrMakeDeviceId(platform.persistentDataPath);
  platform.systemLanguage = DetectSystemLanguage();
}

void Platform::Vibrate(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  if (vibrationCount == 0)
    Log::Info("Vibration requested (" + std::to_string(milliseconds) + " ms): this device has no vibrator");
  ++vibrationCount;
  lastVibrationMilliseconds = milliseconds;
}

void Platform::Vibrate(std::span<const int64_t> pattern, int repeat) {
  if (repeat >= static_cast<int>(pattern.size())) return;  // the device refuses such a pattern
  int64_t pulses = 0;
  // Odd indexes hold the pulses: {100, 200, 50, 300} adds 200 and 300 and reports 500 ms. The
  // pauses and the repeats are not counted, and an empty or pause-only pattern sums to 0, which
  // the call below ignores.
  for (size_t i = 1; i < pattern.size(); i += 2) pulses += pattern[i];
  Vibrate(pulses);
}

}  // namespace engine
