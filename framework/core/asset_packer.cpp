/*
 * Gathers the assets whose references resolve, in list order, and hands them to
 * AssetManager::AddAssets in one call on Awake; empty references are dropped, so no null pointer
 * is passed on.
 */
#include "framework/core/asset_packer.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/asset_manager.h"

namespace Quillon {

void AssetPacker::Awake() {
  std::vector<engine::Object*> objects;
  objects.reserve(assets.size());
  for (const engine::Ref<engine::Asset>& asset : assets)
    if (engine::Asset* a = asset.get()) objects.push_back(a);
  AssetManager::AddAssets(objects);
}

}  // namespace Quillon

using Quillon::AssetPacker;
REFLECT_TYPE(AssetPacker, engine::Component) {
  type.Field("assets", &AssetPacker::assets);
  type.Field("paths", &AssetPacker::paths);
}
