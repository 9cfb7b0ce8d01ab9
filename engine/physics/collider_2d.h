#pragma once
// 2D colliders for the 2D queries (Physics2D::OverlapCircle and friends):
// shapes in the object's x-y plane, following its transform (position,
// rotation about z, scale). They are static for the queries; nothing
// simulates them. Layers come from the object, as for 3D colliders.
#include <string>

#include "engine/core/types.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace engine {

namespace detail {
struct Collider2DState;
void ReleaseCollider2DState(Collider2DState* state);
// The Box2D side of one 2D collider.
using Collider2DSlot = PhysicsSlot<Collider2DState, &ReleaseCollider2DState>;
}  // namespace detail

class Collider2D : public Component {
 public:
  bool isTrigger = false;
  Vector2 offset{0};  // in the object's space

  void OnEnable() override;
  void OnDisable() override;

  virtual bool IsCircle() const = 0;
  virtual Vector2 ShapeSize() const = 0;  // (radius, 0) or the box's size

  detail::Collider2DSlot slot;
};

class BoxCollider2D : public ComponentOf<BoxCollider2D, Collider2D> {
 public:
  Vector2 size{1, 1};
  bool IsCircle() const override { return false; }
  Vector2 ShapeSize() const override { return size; }
  bool OnFieldsWritten(std::string& field, std::string& message) override;
};

class CircleCollider2D : public ComponentOf<CircleCollider2D, Collider2D> {
 public:
  float radius = 0.5f;
  bool IsCircle() const override { return true; }
  Vector2 ShapeSize() const override { return {radius, 0}; }
  bool OnFieldsWritten(std::string& field, std::string& message) override;
};

}  // namespace engine
