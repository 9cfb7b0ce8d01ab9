/*
 * Owns assets in one vector in order of arrival, with two maps of plain pointers into it for
 * lookup by name and by key id.
 */
#include "engine/content/asset_registry.h"

#include <stdexcept>

namespace engine {

AssetRegistry::~AssetRegistry() {
  // Newest first, so an asset outlives the ones that arrived after it.
  while (!assets_.empty()) assets_.pop_back();
}

Asset& AssetRegistry::Add(std::unique_ptr<Asset> asset) {
  if (!asset) throw std::invalid_argument("AssetRegistry::Add: no asset");
  if (asset->GetName().empty()) throw std::invalid_argument("AssetRegistry::Add: an asset needs a name");
  if (byName_.count(asset->GetName()))
    throw std::invalid_argument("AssetRegistry::Add: an asset named '" + asset->GetName() +
                                "' is already registered");
  // The checks are done before anything is stored, so a refused asset leaves the registry as it
  // was.
  Asset& added = *asset;
  assets_.push_back(std::move(asset));
  byName_.emplace(added.GetName(), &added);
  if (const int32_t id = added.KeyId(); id != 0) byKeyId_.emplace(id, &added);
  // Awake runs last, when the asset can already be found by name.
  added.Awake();
  return added;
}

Asset* AssetRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

Asset* AssetRegistry::FindByKeyId(int32_t id) const {
  if (id == 0) return nullptr;
  auto it = byKeyId_.find(id);
  return it == byKeyId_.end() ? nullptr : it->second;
}

}  // namespace engine
