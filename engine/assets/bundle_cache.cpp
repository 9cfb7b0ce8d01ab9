/*
 * Keeps each bundle as one file whose name carries the bundle name and version, so the folder
 * listing serves as the index and no table in memory has to match it. Has and Open build the
 * expected path, while CachedVersion and the clean-up steps list the folder and parse file names.
 * New content goes to a path from TemporaryPathFor and then to Commit, which checks, flushes and
 * renames it; Store does both steps for bytes in memory.
 */
#include "engine/assets/bundle_cache.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <fstream>
#include <system_error>
#include <vector>

#include <unistd.h>
#include <zlib.h>

#include "engine/assets/file_io.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBundleSuffix = ".bundle";
constexpr std::string_view kPartSuffix = ".part";

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Names are flattened into one file name: '/' (the only separator allowed)
// becomes "%2F"; '%' never occurs in a safe name, so the mapping is one-to-one.
std::string Flatten(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '/') out += "%2F";
    else out += c;
  }
  return out;
}

// "<flat name>.<version>.bundle" → flat name and version.
bool ParseCachedFileName(std::string_view file, std::string_view& flat, uint32_t& version) {
  if (!EndsWith(file, kBundleSuffix)) return false;
  std::string_view stem = file.substr(0, file.size() - kBundleSuffix.size());
  // The last dot splits the stem, because bundle names may hold dots themselves:
  // "ui.main.7.bundle" gives "ui.main" and 7. A stem with nothing before or after that dot is
  // refused.
  size_t dot = stem.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == stem.size()) return false;
  std::string_view digits = stem.substr(dot + 1);
  // from_chars takes no sign or space and reports overflow, so 4294967296 is refused; the end
  // check refuses "7a". version may already be written by then, so callers use it only on true.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
  if (ec != std::errc() || end != digits.data() + digits.size()) return false;
  // flat is a view into the characters of file, so the string behind file must outlive it.
  flat = stem.substr(0, dot);
  return true;
}

struct CachedFile {
  fs::path path;
  uint32_t version;
};

// The cached files of one bundle (by flattened name), in no particular order.
std::vector<CachedFile> CachedFilesOf(const fs::path& folder, std::string_view flat) {
  std::vector<CachedFile> found;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::string file = it->path().filename().string();
    std::string_view fileFlat;
    uint32_t version = 0;
    if (ParseCachedFileName(file, fileFlat, version) && fileFlat == flat)
      found.push_back({it->path(), version});
  }
  return found;
}

}  // namespace

bool IsSafeBundleName(std::string_view name, std::string* why) {
  auto reject = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (name.empty()) return reject("empty bundle name");
  if (name.size() > 200) return reject("bundle name longer than 200 characters");
  for (char c : name) {
    // Letting '%' in here would break Flatten: "a/b" and "a%2Fb" would share one file.
    bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                   c == '_' || c == '-' || c == ' ' || c == '/';
    if (!allowed)
      return reject("bundle name has a character other than letters, digits, '.', '_', '-', ' ' and '/'");
  }
  // The rest ("..", empty parts, a leading '/') is what makes any relative path safe.
  return IsSafeEntryName(name, why);
}

uint32_t Crc32(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    // zlib takes the length as an unsigned int, so larger input goes in pieces of at most 1 GiB:
    // 2.5 GiB becomes 1, 1 and 0.5. Empty input skips the loop and gives 0.
    auto chunk = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
    crc = crc32(crc, data, chunk);
    data += chunk;
    left -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

std::optional<uint32_t> FileCrc32(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  uLong crc = crc32(0L, Z_NULL, 0);
  std::vector<char> buffer(64 * 1024);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read is usually short and sets the fail state, yet its bytes count: 150,000 bytes
    // arrive as 65,536, 65,536 and 18,928.
    std::streamsize n = in.gcount();
    if (n > 0) crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
  }
  // Reaching the end sets eof and fail but not bad, so bad marks a real read error.
  if (in.bad()) return std::nullopt;
  return static_cast<uint32_t>(crc);
}

BundleCache::BundleCache(fs::path folder) : folder_(std::move(folder)) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  for (auto it = fs::directory_iterator(folder_, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    // Every ".part" file found goes, so the cache must be constructed before a download into this
    // folder starts.
    if (it->is_regular_file(ec) && EndsWith(it->path().filename().string(), kPartSuffix))
      fs::remove(it->path(), ec);
  }
}

fs::path BundleCache::PathFor(std::string_view name, uint32_t version) const {
  if (!IsSafeBundleName(name)) return {};
  return folder_ / (Flatten(name) + "." + std::to_string(version) + std::string(kBundleSuffix));
}

// Makes only a name, not a file. The process id and a counter shared by all caches in the process
// keep parallel downloads of one bundle apart, as in "ui%2Fmain.4711-0.part".
fs::path BundleCache::TemporaryPathFor(std::string_view name) const {
  if (!IsSafeBundleName(name)) return {};
  static std::atomic<uint64_t> counter{0};
  return folder_ / (Flatten(name) + "." + std::to_string(::getpid()) + "-" +
                    std::to_string(counter.fetch_add(1)) + std::string(kPartSuffix));
}

bool BundleCache::Has(std::string_view name, uint32_t version) const {
  fs::path path = PathFor(name, version);
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

std::optional<uint32_t> BundleCache::CachedVersion(std::string_view name) const {
  if (!IsSafeBundleName(name)) return std::nullopt;
  std::optional<uint32_t> best;
  for (const auto& file : CachedFilesOf(folder_, Flatten(name)))
    if (!best || file.version > *best) best = file.version;
  return best;
}

// Takes charge of temporary: it is renamed on success and removed on failure, even for an unsafe
// name, so the caller must not use it afterwards. The checks run from cheap to costly: length,
// CRC-32, then every archive entry.
bool BundleCache::Commit(std::string_view name, uint32_t version, const fs::path& temporary,
                         const BundleExpectation& expect, std::string& error) {
  std::error_code ec;
  auto fail = [&](std::string text) {
    // ec can be reused here because the caller's text, including any ec.message(), is built before
    // the call.
    fs::remove(temporary, ec);
    error = "Bundle \"" + std::string(name) + "\" rejected: " + text;
    return false;
  };
  std::string why;
  if (!IsSafeBundleName(name, &why)) return fail(why);

  uint64_t size = fs::file_size(temporary, ec);
  if (ec) return fail("cannot read the downloaded file");
  if (expect.size && size != *expect.size)
    return fail("size is " + std::to_string(size) + " bytes, expected " + std::to_string(*expect.size));
  if (expect.crc32) {
    std::optional<uint32_t> crc = FileCrc32(temporary);
    if (!crc) return fail("cannot read the downloaded file");
    if (*crc != *expect.crc32)
      return fail("CRC-32 is " + std::to_string(*crc) + ", expected " + std::to_string(*expect.crc32));
  }
  {
    std::string archiveError;
    auto archive = BundleArchive::OpenFile(temporary, archiveError);
    if (!archive || !archive->VerifyAll(archiveError)) return fail(archiveError);
  }
  // Flushing must come before the rename, or a power cut could leave the final name on incomplete
  // content.
  if (!SyncPath(temporary)) return fail("cannot flush the downloaded file to storage");

  fs::path target = PathFor(name, version);
  // Replaces a file already cached under this name and version.
  fs::rename(temporary, target, ec);
  if (ec) return fail("cannot move it into the cache: " + ec.message());
  SyncPath(folder_);

  // The new version is in place; older ones of the same name go.
  for (const auto& file : CachedFilesOf(folder_, Flatten(name)))
    if (file.version != version) fs::remove(file.path, ec);
  return true;
}

bool BundleCache::Store(std::string_view name, uint32_t version, std::string_view bytes,
                        const BundleExpectation& expect, std::string& error) {
  std::string why;
  if (!IsSafeBundleName(name, &why)) {
    error = "Bundle \"" + std::string(name) + "\" rejected: " + why;
    return false;
  }
  fs::path temporary = TemporaryPathFor(name);
  if (!WriteAndSync(temporary, bytes, error)) {
    error = "Bundle \"" + std::string(name) + "\" rejected: " + error;
    return false;
  }
  return Commit(name, version, temporary, expect, error);
}

std::unique_ptr<BundleArchive> BundleCache::Open(std::string_view name, uint32_t version,
                                                 std::string& error) const {
  std::string why;
  if (!IsSafeBundleName(name, &why)) {
    error = "Bundle \"" + std::string(name) + "\" rejected: " + why;
    return nullptr;
  }
  if (!Has(name, version)) {
    error =
        "Bundle \"" + std::string(name) + "\" version " + std::to_string(version) + " is not in the cache";
    return nullptr;
  }
  return BundleArchive::OpenFile(PathFor(name, version), error);
}

// An unsafe name or a missing file is silently ignored. Version 0 is a real version and removes
// just that file.
void BundleCache::Remove(std::string_view name, std::optional<uint32_t> version) {
  if (!IsSafeBundleName(name)) return;
  std::error_code ec;
  if (version) {
    fs::remove(PathFor(name, *version), ec);
    return;
  }
  for (const auto& file : CachedFilesOf(folder_, Flatten(name))) fs::remove(file.path, ec);
}

bool BundleCache::Clear(std::string* error) {
  std::error_code ec;
  // Paths are collected first, since removing entries during a directory walk leaves it
  // unspecified what the walk still sees. Files with other names are left alone.
  std::vector<fs::path> doomed;
  for (auto it = fs::directory_iterator(folder_, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::string file = it->path().filename().string();
    std::string_view flat;
    uint32_t version = 0;
    if (ParseCachedFileName(file, flat, version) || EndsWith(file, kPartSuffix)) doomed.push_back(it->path());
  }
  bool ok = true;
  for (auto& path : doomed) {
    std::error_code removeError;
    fs::remove(path, removeError);
    // One failure does not stop the rest; error keeps the last one.
    if (removeError) {
      ok = false;
      if (error) *error = "Could not remove " + path.string() + ": " + removeError.message();
    }
  }
  return ok;
}

}  // namespace engine
