#pragma once
// AssetPacker: a scene component that carries a list of assets into the
// asset manager's content (`AssetManager::AddAssets`) when it is created, so
// that a scene can bring assets the resources and bundles do not hold.
// `paths` is the authoring-time list the assets were gathered from; nothing
// reads it at run time.
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/scene/component.h"

namespace Quillon {

class AssetPacker : public engine::ComponentOf<AssetPacker> {
 public:
  std::vector<engine::Ref<engine::Asset>> assets;
  std::vector<std::string> paths;

  void Awake() override;
};

}  // namespace Quillon
