// Feeds arbitrary bytes to the manifest reader twice: as the manifest document
// itself, and as a manifest bundle (a zip from the server). Neither may crash;
// an accepted document must survive a write and a second read unchanged, and
// every name it holds must be a safe bundle name.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/assets/bundle_archive.h"
#include "engine/assets/bundle_manifest.h"

namespace {

void CheckAccepted(const engine::BundleManifest& manifest) {
  for (const auto& entry : manifest.Entries()) {
    if (!engine::IsSafeBundleName(entry.name)) std::abort();
    for (const auto& dependency : entry.dependencies)
      if (!manifest.Find(dependency) || dependency == entry.name) std::abort();
  }
  engine::BundleManifest again;
  std::string error;
  if (!engine::ParseBundleManifest(engine::BundleManifestToJson(manifest), again, error) ||
      !(again == manifest))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;

  engine::BundleManifest manifest;
  if (engine::ParseBundleManifest(bytes, manifest, error)) CheckAccepted(manifest);
  else if (error.empty()) std::abort();

  // Small limits keep a hostile archive from asking for much memory.
  engine::BundleArchiveLimits limits{64, 1u << 20, 4u << 20};
  auto archive = engine::BundleArchive::OpenMemory(std::move(bytes), error, limits);
  if (!archive) return 0;
  for (const auto& entry : archive->Entries())
    if (!engine::IsSafeEntryName(entry.name)) std::abort();
  engine::BundleManifest fromBundle;
  if (engine::ReadBundleManifest(*archive, fromBundle, error)) CheckAccepted(fromBundle);
  archive->VerifyAll(error);
  return 0;
}
