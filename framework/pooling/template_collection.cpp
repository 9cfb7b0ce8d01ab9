#include "framework/pooling/template_collection.h"

#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace Quillon::Pooling {

engine::SceneObject* TemplateCollection::Random() const {
  return Random(engine::World::Current().Service<engine::RandomService>().source());
}

engine::SceneObject* TemplateCollection::Random(engine::RandomSource& random) const {
  if (items.empty()) return nullptr;
  return items[static_cast<size_t>(random.IntRange(0, static_cast<int32_t>(items.size())))].get();
}

REFLECT_TYPE(TemplateCollection, engine::Asset) { type.Field("items", &TemplateCollection::items); }

}  // namespace Quillon::Pooling
