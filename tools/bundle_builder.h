#pragma once
// Builds asset bundles from a content folder, for the bundle server and for
// the read-only data installed with the application.
//
// Content layout: every folder directly inside the content folder is one
// bundle, named after the folder ("themes", "characters.patch"); every file
// below it becomes an entry under its relative path. An optional
// "bundle.json" at the top of a bundle folder declares what the bundle
// depends on: {"dependencies": ["shared"]}; it is not put into the bundle.
// Names starting with "." are skipped; symbolic links are refused.
//
// Output, into the platform folder: one file per bundle, named like the
// bundle, and the manifest bundle (named like the platform folder, holding
// the manifest document). Versions follow the previous build found there: a
// bundle whose bytes did not change keeps its version, a changed one gets the
// next, a new one starts at 1; the same holds for the manifest version.
// Bundles of the previous build that are gone from the content are removed.
// Archives do not depend on file times, so the same content gives the same
// bytes and the same versions.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/assets/bundle_manifest.h"

namespace engine {

struct BundleBuildResult {
  BundleManifest manifest;
  uint32_t manifestVersion = 0;
};

// `manifestName` is the manifest bundle's file name; `previousManifestVersion`
// is the version the previous build gave it (0 when there was none).
bool BuildBundles(const std::filesystem::path& contentFolder, const std::filesystem::path& platformFolder,
                  std::string_view manifestName, uint32_t previousManifestVersion, BundleBuildResult& out,
                  std::string& error);

}  // namespace engine
