#pragma once
// Internal: the table of a template copy in progress. Maps each object of
// the template (by slot) to the ref reserved for its copy.
#include <unordered_map>

#include "engine/core/object.h"

namespace engine::detail {

struct ClonePair {
  RefKey original;
  RefKey copy;
};
using CloneMap = std::unordered_map<uint32_t, ClonePair>;

RefKey ReserveRef();
void ReleaseReservedRef(RefKey key);

// Makes `map` the active clone map for the current scope.
class CloneScope {
 public:
  explicit CloneScope(const CloneMap& map) : previous_(activeCloneMap) { activeCloneMap = &map; }
  ~CloneScope() { activeCloneMap = previous_; }
  CloneScope(const CloneScope&) = delete;
  CloneScope& operator=(const CloneScope&) = delete;

 private:
  const void* previous_;
};

}  // namespace engine::detail
