#pragma once
// The asset list ("AssetList.json"): which bundle versions are known, locally
// in the persistent data folder and on the bundle server. Its JSON members are
// exactly `manifestVersion`, `list` and, per entry, `path`, `variant`, `version`.
//
// The reader is strict: a wrong type, a missing member, a negative or too
// large version, an unsafe or duplicate bundle path, too many entries or a
// document that is too large is an error whose message names the member.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/bundle_manifest.h"

namespace Quillon {

struct AssetBundleInformation {
  std::string path;     // the bundle's name
  std::string variant;  // the extension of the name including the dot, e.g. ".patch"
  uint32_t version = 0;
  friend bool operator==(const AssetBundleInformation&, const AssetBundleInformation&) = default;
};

struct AssetList {
  uint32_t manifestVersion = 0;
  std::vector<AssetBundleInformation> list;

  const AssetBundleInformation* Find(std::string_view path) const;
  // Records the version of a bundle, adding an entry (variant from the
  // extension of `path`) when there is none yet.
  void SetVersion(std::string_view path, uint32_t version);

  friend bool operator==(const AssetList&, const AssetList&) = default;
};

inline constexpr std::string_view kAssetListFileName = "AssetList.json";
// The platform folder of the bundle server and of the read-only data, and the
// name of the manifest bundle inside it.
inline constexpr std::string_view kBundlePlatformName = "Android";
inline constexpr size_t kAssetListMaxBytes = 4u << 20;
inline constexpr size_t kAssetListMaxEntries = 10'000;

// The part of a bundle path after its last '/'.
std::string_view BundleFileName(std::string_view path);
// The extension of the file name including the dot ("" when it has none).
std::string BundleVariant(std::string_view path);
// The entry used for a bundle that a list does not mention: version 0.
AssetBundleInformation DefaultBundleInformation(std::string_view path);

// Parses a document. On failure `out` is left unchanged and `error` says why.
bool ParseAssetList(std::string_view text, AssetList& out, std::string& error);
std::string AssetListToJson(const AssetList& list);

bool ReadAssetListFile(const std::filesystem::path& path, AssetList& out, std::string& error);
// Writes under a temporary name and renames into place, so the previous file
// survives a failed or interrupted write.
bool WriteAssetListFile(const std::filesystem::path& path, const AssetList& list, std::string& error);

// The list that describes a build: the manifest version and every bundle of
// the manifest with its version.
AssetList AssetListFromManifest(const engine::BundleManifest& manifest, uint32_t manifestVersion);

}  // namespace Quillon
