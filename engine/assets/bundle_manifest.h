#pragma once
// The bundle manifest: which bundles exist, the version of each, what each
// depends on, and the size and CRC-32 of each bundle file so that a download
// can be checked before it is kept. It travels as the JSON document
// "AssetBundleManifest.json" inside the manifest bundle:
//
//   {"bundles": [{"name": "themes", "version": 3, "size": 1234, "crc": 567,
//                 "dependencies": ["shared"]}, ...]}
//
// The reader is strict and safe on hostile input: every name must pass
// IsSafeBundleName, names are unique, dependencies name listed bundles (and
// not the bundle itself), and the document and its lists stay within limits.
// A failure names the member that is wrong.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/bundle_archive.h"
#include "engine/assets/bundle_cache.h"

namespace engine {

inline constexpr std::string_view kBundleManifestEntry = "AssetBundleManifest.json";
inline constexpr size_t kBundleManifestMaxBytes = 4u << 20;
inline constexpr size_t kBundleManifestMaxBundles = 10'000;
inline constexpr size_t kBundleManifestMaxDependencies = 1'000;  // per bundle

struct BundleManifestEntry {
  std::string name;
  uint32_t version = 0;
  uint64_t size = 0;                      // bytes of the bundle file
  uint32_t crc = 0;                       // CRC-32 of the bundle file
  std::vector<std::string> dependencies;  // direct ones, in authored order
  friend bool operator==(const BundleManifestEntry&, const BundleManifestEntry&) = default;
};

class BundleManifest {
 public:
  BundleManifest() = default;
  // Takes entries already checked (see ParseBundleManifest); answers false
  // with `error` when they break the rules above.
  static bool Make(std::vector<BundleManifestEntry> entries, BundleManifest& out, std::string& error);

  const std::vector<BundleManifestEntry>& Entries() const { return entries_; }
  const BundleManifestEntry* Find(std::string_view name) const;
  // Every bundle name, in manifest order.
  std::vector<std::string> GetAllAssetBundles() const;
  // The direct dependencies of a bundle (empty for an unknown name).
  const std::vector<std::string>& GetDirectDependencies(std::string_view name) const;
  // What a download of `name` at `version` must match: the manifest's size
  // and CRC when it lists that very version, nothing otherwise.
  BundleExpectation ExpectationFor(std::string_view name, uint32_t version) const;

  friend bool operator==(const BundleManifest& a, const BundleManifest& b) {
    return a.entries_ == b.entries_;
  }

 private:
  std::vector<BundleManifestEntry> entries_;
  std::unordered_map<std::string, size_t> byName_;
};

// Parses the JSON document. On failure `out` is left unchanged.
bool ParseBundleManifest(std::string_view text, BundleManifest& out, std::string& error);
std::string BundleManifestToJson(const BundleManifest& manifest);

// Reads the manifest document out of an opened manifest bundle.
bool ReadBundleManifest(const BundleArchive& archive, BundleManifest& out, std::string& error);

}  // namespace engine
