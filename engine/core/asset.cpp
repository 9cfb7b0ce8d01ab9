/*
 * Marks an asset dead before its base destructor runs and supplies type names.
 */
#include "engine/core/asset.h"

#include "engine/core/type_name.h"

namespace engine {

Asset::~Asset() { MarkDead(); }

namespace detail {
const char* AssetTypeName(const std::type_info& type) { return DemangledName(type); }
}  // namespace detail

}  // namespace engine
