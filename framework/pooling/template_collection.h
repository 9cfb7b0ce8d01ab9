#pragma once
// An authored list of template objects (the framework's Collection); Random
// picks one uniformly through the world's random source.
//
//   { "kind": "asset", "type": "Quillon::Pooling::TemplateCollection", "name": "Hazards",
//     "fields": { "collection": [ { "template": "Spike" }, { "template": "Saw" } ] } }
#include "engine/scene/scene_object.h"
#include "framework/core/collection.h"

namespace Quillon::Pooling {

class TemplateCollection
    : public engine::AssetOf<TemplateCollection, Collections::Collection<engine::Ref<engine::SceneObject>>> {
};

}  // namespace Quillon::Pooling
