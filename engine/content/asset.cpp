/*
 * Marks each asset dead on destruction and takes asset type names from DemangledName.
 */
#include "engine/content/asset.h"

#include "engine/scene/component.h"

namespace engine {

Asset::~Asset() { MarkDead(); }

namespace detail {
const char* AssetTypeName(const std::type_info& type) { return DemangledName(type); }
}  // namespace detail

}  // namespace engine
