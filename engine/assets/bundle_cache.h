#pragma once
// The device's cache of downloaded asset bundles: one folder (inside the
// persistent data folder at run time) holding one file per bundle name and
// version. A bundle already cached with the same name and version is not
// downloaded again.
//
// New files arrive under a temporary name ("*.part"), are checked (expected
// length and CRC-32 when known, a valid zip whose every entry reads back
// intact) and only then renamed into place, so an interrupted or damaged
// download never leaves a bad bundle behind. Older versions of the same bundle
// are removed once the new one is in place.
//
// Bundle names come from the server and are checked before they touch the
// file system (see IsSafeBundleName). The cache only ever creates, reads or
// removes its own "*.bundle" and "*.part" files inside its folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/bundle_archive.h"

namespace engine {

// What is known about a bundle before it arrives (from the manifest).
struct BundleExpectation {
  std::optional<uint64_t> size;
  std::optional<uint32_t> crc32;
};

// A bundle name is one or more "/"-separated parts of letters, digits, '.',
// '_', '-' and spaces; no part is empty, "." or ".."; at most 200 characters.
bool IsSafeBundleName(std::string_view name, std::string* why = nullptr);

class BundleCache {
 public:
  // Creates the folder if needed and removes temporary files left by an
  // earlier run that was interrupted.
  explicit BundleCache(std::filesystem::path folder);

  const std::filesystem::path& Folder() const { return folder_; }

  bool Has(std::string_view name, uint32_t version) const;
  // The cached version of a bundle, if any (the highest when several exist).
  std::optional<uint32_t> CachedVersion(std::string_view name) const;
  // Where a bundle of this name and version lives; empty for an unsafe name.
  std::filesystem::path PathFor(std::string_view name, uint32_t version) const;

  // A fresh temporary file name inside the folder for a download of `name`;
  // empty for an unsafe name.
  std::filesystem::path TemporaryPathFor(std::string_view name) const;

  // Checks the file at `temporary` and renames it into place as `name` at
  // `version`. On any failure the temporary file is removed and `error` says why.
  bool Commit(std::string_view name, uint32_t version, const std::filesystem::path& temporary,
              const BundleExpectation& expect, std::string& error);
  // Stores bytes already in memory the same way.
  bool Store(std::string_view name, uint32_t version, std::string_view bytes, const BundleExpectation& expect,
             std::string& error);

  std::unique_ptr<BundleArchive> Open(std::string_view name, uint32_t version, std::string& error) const;

  // Removes one cached bundle (any version when `version` is empty).
  void Remove(std::string_view name, std::optional<uint32_t> version = std::nullopt);
  // Removes every cached bundle and temporary file. False (with `error`) when
  // some file could not be removed.
  bool Clear(std::string* error = nullptr);

 private:
  std::filesystem::path folder_;
};

// CRC-32 (zlib) of bytes in memory.
uint32_t Crc32(std::string_view bytes);
// CRC-32 (zlib) of a whole file; empty when it cannot be read.
std::optional<uint32_t> FileCrc32(const std::filesystem::path& path);

}  // namespace engine
