#pragma once
// The scene component that says which entity its scene object represents.
// While enabled, the object is registered with the entity (Entity::
// FindEnityObjects) and, with useEntityName, its name gets the entity's
// display name appended (on every enabling).
#include "engine/scene/component.h"
#include "framework/core/entity.h"

namespace Quillon {

class Identification : public engine::ComponentOf<Identification> {
 public:
  engine::Ref<Entity> entity;
  bool useEntityName = true;

  // The entity represented.
  Entity* GetKey() const { return entity.get(); }
  // Moves the registration from the old entity to the new one. While the
  // component is disabled only the entity changes: registration follows at
  // the next enabling, so that an object is never registered twice.
  void SetKey(Entity* newEntity);

  engine::Transform* CachedTransform() const { return cachedTransform_; }
  engine::SceneObject& RepresentedObject() const { return gameObject(); }
  void Register();
  void Deregister();

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Transform* cachedTransform_ = nullptr;
};

}  // namespace Quillon
