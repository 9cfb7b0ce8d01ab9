#pragma once
// Authoring of asset bundles: the bundle server's folder built from a content
// folder (a tool's job; the game never links this).
#include <filesystem>
#include <string>

#include "framework/core/asset_list.h"

namespace Quillon {

// Builds the bundle server's folder from a content folder (see
// tools/bundle_builder.h for the content layout): into
// `outDir`/Android go the bundles, the manifest bundle "Android" and
// "AssetList.json". Versions continue from a previous build in `outDir`.
bool BuildAssetBundleFolder(const std::filesystem::path& contentFolder, const std::filesystem::path& outDir,
                            AssetList& written, std::string& error);

}  // namespace Quillon
