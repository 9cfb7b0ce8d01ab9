/*
 * Turns a content folder into the bundle server's folder: the builder writes the bundles and their
 * manifest, then a list made from that manifest is written beside them. The earlier list is read
 * first because its manifest version is the one the new build counts on from.
 */
#include "tools/asset_bundle_folder.h"

#include <system_error>

#include "tools/bundle_builder.h"

namespace Quillon {

bool BuildAssetBundleFolder(const std::filesystem::path& contentFolder, const std::filesystem::path& outDir,
                            AssetList& written, std::string& error) {
  const std::filesystem::path platformFolder = outDir / kBundlePlatformName;
  const std::filesystem::path listPath = platformFolder / kAssetListFileName;
  std::error_code ec;
  // A bundle of this name would land on the list's own path.
  if (std::filesystem::exists(contentFolder / kAssetListFileName, ec)) {
    error = "\"" + std::string(kAssetListFileName) + "\" cannot be a bundle name";
    return false;
  }
  AssetList previous;
  if (std::filesystem::exists(listPath, ec) && !ReadAssetListFile(listPath, previous, error)) return false;
  engine::BundleBuildResult built;
  if (!engine::BuildBundles(contentFolder, platformFolder, kBundlePlatformName, previous.manifestVersion,
                            built, error))
    return false;
  AssetList list = AssetListFromManifest(built.manifest, built.manifestVersion);
  if (!WriteAssetListFile(listPath, list, error)) return false;
  written = std::move(list);
  return true;
}

}  // namespace Quillon
