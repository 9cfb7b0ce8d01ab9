#pragma once
// An authored list of template objects; Random picks one uniformly through
// the world's random source.
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/random_source.h"
#include "engine/scene/scene_object.h"

namespace Quillon::Pooling {

class TemplateCollection : public engine::AssetOf<TemplateCollection> {
 public:
  std::vector<engine::Ref<engine::SceneObject>> items;

  // None when the collection is empty.
  engine::SceneObject* Random() const;
  engine::SceneObject* Random(engine::RandomSource& random) const;
};

}  // namespace Quillon::Pooling
