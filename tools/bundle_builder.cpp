/*
 * Packs each subfolder of a content folder into one archive and describes them all in a manifest
 * bundle. BuildBundles collects and packs everything in memory, compares sizes and checksums with
 * the previous manifest to choose versions, and touches the platform folder only once all of that
 * has succeeded. The previous manifest therefore has to be read before the new one replaces it.
 */
#include "tools/bundle_builder.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/file_io.h"
#include "engine/assets/strict_json.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kDescription = "bundle.json";

struct Built {
  std::string bytes;
  BundleManifestEntry entry;
};

bool Hidden(const fs::path& path) { return path.filename().string().starts_with('.'); }

// The files of one bundle folder, sorted by entry name.
bool CollectFiles(const fs::path& folder, std::vector<BundleFile>& files, std::string& error) {
  std::error_code ec;
  std::vector<fs::path> paths;
  auto it = fs::recursive_directory_iterator(folder, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    if (Hidden(path)) {
      // Without this, files such as ".git/config" would be collected, as only the folder's own
      // name starts with a dot.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    // Tested before the directory and regular file checks, which follow links to their targets.
    if (it->is_symlink(ec)) {
      error = "Symbolic links are not bundled: " + path.string();
      return false;
    }
    if (it->is_directory(ec)) continue;
    if (!it->is_regular_file(ec)) {
      error = "Not a regular file: " + path.string();
      return false;
    }
    // Only the description at the top is left out; a bundle.json deeper down is packed like other
    // files.
    if (path.parent_path() == folder && path.filename() == kDescription) continue;
    paths.push_back(path);
  }
  if (ec) {
    error = "Could not list " + folder.string() + ": " + ec.message();
    return false;
  }
  for (const auto& path : paths) {
    BundleFile file;
    file.name = fs::relative(path, folder).generic_string();
    if (!ReadWholeFile(path, BundleArchiveLimits{}.maxEntryBytes, file.data, error)) return false;
    files.push_back(std::move(file));
  }
  // Directory order is unspecified, and the archive's bytes must not depend on it, or unchanged
  // content could get a new version.
  std::sort(files.begin(), files.end(),
            [](const BundleFile& a, const BundleFile& b) { return a.name < b.name; });
  return true;
}

// Leaves the list empty when there is no description or no "dependencies" field. The strict_json
// helpers report bad fields by throwing, and the catch turns that into the false and `error` that
// BuildBundles expects.
bool ReadDependencies(const fs::path& folder, const std::string& bundle,
                      std::vector<std::string>& dependencies, std::string& error) {
  fs::path path = folder / kDescription;
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;
  std::string text;
  if (!ReadWholeFile(path, 1u << 20, text, error)) return false;
  std::string document = bundle + "/" + std::string(kDescription);
  try {
    nlohmann::json description = strict_json::ParseObject(document, text, 1u << 20);
    auto found = description.find("dependencies");
    if (found == description.end()) return true;
    const auto& list = strict_json::Array(document, *found, "dependencies", kBundleManifestMaxDependencies);
    for (size_t i = 0; i < list.size(); ++i)
      dependencies.push_back(
          strict_json::BundleName(document, list[i], "dependencies[" + std::to_string(i) + "]"));
  } catch (const strict_json::FieldError& e) {
    error = e.text;
    return false;
  }
  return true;
}

// The manifest of the previous build, or an empty one.
BundleManifest PreviousManifest(const fs::path& path) {
  // Errors are dropped so that a first build can go on. When no archive opens, every bundle starts
  // at version 1 and nothing is removed at the end.
  BundleManifest previous;
  std::string error;
  auto archive = BundleArchive::OpenFile(path, error);
  if (archive) ReadBundleManifest(*archive, previous, error);
  return previous;
}

// Refuses 4294967295, because adding 1 would wrap to 0, which for the manifest means no previous
// build.
bool NextVersion(uint32_t version, uint32_t& next, const std::string& what, std::string& error) {
  if (version == std::numeric_limits<uint32_t>::max()) {
    error = "The version of " + what + " cannot be raised any further";
    return false;
  }
  next = version + 1;
  return true;
}

}  // namespace

bool BuildBundles(const fs::path& contentFolder, const fs::path& platformFolder,
                  std::string_view manifestName, uint32_t previousManifestVersion, BundleBuildResult& out,
                  std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(contentFolder, ec)) {
    error = "No content folder at " + contentFolder.string();
    return false;
  }
  std::vector<fs::path> folders;
  for (auto it = fs::directory_iterator(contentFolder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (Hidden(it->path())) continue;
    if (it->is_symlink(ec)) {
      error = "Symbolic links are not bundled: " + it->path().string();
      return false;
    }
    if (it->is_directory(ec)) folders.push_back(it->path());
  }
  if (ec) {
    error = "Could not list " + contentFolder.string() + ": " + ec.message();
    return false;
  }
  std::sort(folders.begin(), folders.end());

  const BundleManifest previous = PreviousManifest(platformFolder / manifestName);
  std::vector<Built> built;
  std::vector<BundleManifestEntry> entries;
  for (const auto& folder : folders) {
    Built bundle;
    bundle.entry.name = folder.filename().string();
    std::string why;
    if (!IsSafeBundleName(bundle.entry.name, &why)) {
      error = "Bundle folder \"" + bundle.entry.name + "\" is not a usable bundle name: " + why;
      return false;
    }
    // Both would be written to the same path in the platform folder.
    if (bundle.entry.name == manifestName) {
      error = "Bundle folder \"" + bundle.entry.name + "\" has the name of the manifest bundle";
      return false;
    }
    std::vector<BundleFile> files;
    if (!CollectFiles(folder, files, error) ||
        !ReadDependencies(folder, bundle.entry.name, bundle.entry.dependencies, error) ||
        !WriteBundleArchive(bundle.bytes, files, error)) {
      error = bundle.entry.name + ": " + error;
      return false;
    }
    bundle.entry.size = bundle.bytes.size();
    bundle.entry.crc = Crc32(bundle.bytes);
    bundle.entry.version = 1;
    // Size and CRC stand in for the old bytes, which are not read again. A bundle last at version
    // 3 stays at 3 if both match and gets 4 if not. An edit to bundle.json alone leaves the bytes,
    // and so the version, unchanged.
    if (const BundleManifestEntry* before = previous.Find(bundle.entry.name)) {
      bool same = before->size == bundle.entry.size && before->crc == bundle.entry.crc;
      if (same) bundle.entry.version = before->version;
      else if (!NextVersion(before->version, bundle.entry.version, bundle.entry.name, error)) return false;
    }
    entries.push_back(bundle.entry);
    built.push_back(std::move(bundle));
  }

  BundleManifest manifest;
  if (!BundleManifest::Make(std::move(entries), manifest, error)) return false;
  std::string manifestBytes;
  if (!WriteBundleArchive(manifestBytes,
                          {{std::string(kBundleManifestEntry), BundleManifestToJson(manifest)}}, error))
    return false;
  uint32_t manifestVersion = 1;
  // The caller's number decides here, 0 meaning a first build: from 5, an equal manifest keeps 5
  // and a different one gets 6.
  if (previousManifestVersion > 0) {
    if (previous == manifest) manifestVersion = previousManifestVersion;
    else if (!NextVersion(previousManifestVersion, manifestVersion, "the manifest", error)) return false;
  }

  fs::create_directories(platformFolder, ec);
  if (ec) {
    error = "Could not create " + platformFolder.string() + ": " + ec.message();
    return false;
  }
  // Bundles go first and the manifest after them, so a failed bundle write leaves the old manifest
  // in place.
  for (const auto& bundle : built)
    if (!WriteFileAtomically(platformFolder / bundle.entry.name, bundle.bytes, error)) return false;
  if (!WriteFileAtomically(platformFolder / manifestName, manifestBytes, error)) return false;
  // Removal waits until the new manifest, which no longer names these bundles, is written. A file
  // that cannot be removed does not fail the build.
  for (const auto& before : previous.Entries())
    if (!manifest.Find(before.name)) fs::remove(platformFolder / before.name, ec);

  out.manifest = std::move(manifest);
  out.manifestVersion = manifestVersion;
  return true;
}

}  // namespace engine
