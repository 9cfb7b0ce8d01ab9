#pragma once
// Asset bundles are zip archives (libzip) of JSON asset documents and their
// media files. BundleArchive opens one read-only from a file or from memory,
// lists its files and reads them whole.
//
// Opening checks the archive before anything is read from it: the central
// directory must be consistent, every entry name must be a plain relative
// path ("sounds/hit.wav": no "..", no leading "/", no "\", no drive letter, no
// control characters), names must be unique, no entry may be encrypted or use
// an unsupported compression method, and the entry count and the stated sizes
// must stay within the limits. Reading checks the size and the CRC of the data.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;

namespace engine {

struct BundleArchiveLimits {
  uint64_t maxEntries = 10'000;
  uint64_t maxEntryBytes = 64ull << 20;   // uncompressed size of one entry
  uint64_t maxTotalBytes = 512ull << 20;  // uncompressed size of all entries
};

struct BundleEntryInfo {
  std::string name;   // "/"-separated relative path
  uint64_t size = 0;  // uncompressed
  uint32_t crc = 0;
};

// True when `name` is a safe relative entry path; otherwise false and `why`
// (if given) says what is wrong.
bool IsSafeEntryName(std::string_view name, std::string* why = nullptr);

class BundleArchive {
 public:
  ~BundleArchive();
  BundleArchive(const BundleArchive&) = delete;
  BundleArchive& operator=(const BundleArchive&) = delete;

  // Answer nullptr and set `error` when the archive is missing, not a zip,
  // damaged or outside the limits.
  static std::unique_ptr<BundleArchive> OpenFile(const std::filesystem::path& path, std::string& error,
                                                 const BundleArchiveLimits& limits = {});
  static std::unique_ptr<BundleArchive> OpenMemory(std::string bytes, std::string& error,
                                                   const BundleArchiveLimits& limits = {});

  // Files in archive order (directory entries are not listed).
  const std::vector<BundleEntryInfo>& Entries() const { return entries_; }
  const BundleEntryInfo* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }

  // Reads one file whole into `out`. False (with `error`) when the entry is
  // missing, or its data is damaged (CRC or size mismatch).
  bool Read(std::string_view name, std::string& out, std::string& error) const;

  // Reads every entry once to prove the data intact.
  bool VerifyAll(std::string& error) const;

 private:
  BundleArchive() = default;
  static std::unique_ptr<BundleArchive> Finish(std::unique_ptr<BundleArchive> opened, std::string& error,
                                               const BundleArchiveLimits& limits);
  bool ReadIndex(uint64_t index, const BundleEntryInfo& info, std::string& out, std::string& error) const;

  zip* zip_ = nullptr;
  std::string memory_;  // the bytes of an archive opened from memory
  std::string origin_;  // file path or "memory", for messages
  std::vector<BundleEntryInfo> entries_;
  std::vector<uint64_t> indices_;  // zip index of each entry
  std::unordered_map<std::string, size_t> byName_;
};

// One file to put into a bundle.
struct BundleFile {
  std::string name;  // entry name, must pass IsSafeEntryName
  std::string data;
};

// Writes a bundle zip (deflate, entries in the given order, fixed timestamps so
// that the same files always give the same bytes). Answers false with `error`
// on a bad or duplicate name or a write failure. The file is written under a
// temporary name and renamed into place, so a failure leaves no partial file.
bool WriteBundleArchive(const std::filesystem::path& path, const std::vector<BundleFile>& files,
                        std::string& error);
// The same into memory.
bool WriteBundleArchive(std::string& out, const std::vector<BundleFile>& files, std::string& error);

}  // namespace engine
