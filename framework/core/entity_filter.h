#pragma once
// A key asset that accepts entities (or the identifications of scene
// objects) that are, or descend from, one of its interests.
#include <span>
#include <vector>

#include "framework/core/entity.h"
#include "framework/core/identification.h"

namespace Quillon {

class EntityFilter : public Key {
 public:
  std::vector<engine::Ref<Entity>> interests;

  using Key::Key;

  // True when `key` IsEntity of any interest.
  virtual bool CheckFilter(const Entity* key) const;
  // The check on the identification's entity (false for none).
  virtual bool CheckFilter(const Identification* interest) const;
  // False when the identification sits on `self`, else the entity check.
  virtual bool CheckFilter(const Identification* interest, const engine::SceneObject* self) const;
  // True only when every identification passes the check above.
  virtual bool CheckFilter(std::span<const Identification* const> interestList,
                           const engine::SceneObject* self) const;
};

}  // namespace Quillon
