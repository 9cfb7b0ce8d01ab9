#pragma once
// Colliders: the shapes physics sees. A collider sits on a scene object, in
// the object's space (centre and size scaled with the transform), and
// follows the object. A solid collider on an object with a Rigidbody is part
// of that body; every other collider is static scenery that moves only when
// its transform does. A trigger collider is never solid: it reports what
// enters, stays in and leaves it (OnTriggerEnter/Stay/Exit on the components
// of both objects). A collider takes part while it is enabled and its
// object is active; layers come from the object (Physics::IgnoreLayerCollision).
#include <memory>
#include <string>

#include "engine/core/types.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

class btCollisionShape;

namespace engine {

class Mesh;
class PhysicsWorld;
class Rigidbody;

namespace detail {
struct ColliderState;
void ReleaseColliderState(ColliderState* state);
// The Bullet side of one collider.
using ColliderSlot = PhysicsSlot<ColliderState, &ReleaseColliderState>;

// What a collider's shape is made from; a change rebuilds the shape.
struct ShapeParams {
  Vector3 center{0};
  Vector4 size{0};  // meaning depends on the collider type
  const void* source = nullptr;
  uint64_t sourceVersion = 0;
  friend bool operator==(const ShapeParams&, const ShapeParams&) = default;
};
}  // namespace detail

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vector3 center{0};  // in the object's space

  // The body this collider is part of (a solid collider next to a
  // Rigidbody), or null.
  Rigidbody* attachedRigidbody() const;
  // Whether the collider is in its world's physics now (enabled and active).
  bool inPhysicsWorld() const;

  void OnEnable() override;
  void OnDisable() override;

  // Builds the Bullet shape for the given (absolute) scale of the object;
  // the centre is applied by the caller. Implemented by each collider type.
  virtual btCollisionShape* CreateShape(const Vector3& scale) const = 0;
  virtual detail::ShapeParams Params() const = 0;
  // Non-convex shapes (a triangle mesh) cannot be part of a moving body.
  virtual bool IsConvex() const { return true; }

  detail::ColliderSlot slot;
};

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
 public:
  Vector3 size{1, 1, 1};
  btCollisionShape* CreateShape(const Vector3& scale) const override;
  detail::ShapeParams Params() const override { return {center, Vector4(size, 0)}; }
  bool OnFieldsWritten(std::string& field, std::string& message) override;
};

class SphereCollider : public ComponentOf<SphereCollider, Collider> {
 public:
  float radius = 0.5f;
  btCollisionShape* CreateShape(const Vector3& scale) const override;
  detail::ShapeParams Params() const override { return {center, Vector4(radius, 0, 0, 0)}; }
  bool OnFieldsWritten(std::string& field, std::string& message) override;
};

// A cylinder with half-sphere ends along one axis of the object; `height`
// is the whole length, ends included.
class CapsuleCollider : public ComponentOf<CapsuleCollider, Collider> {
 public:
  float radius = 0.5f;
  float height = 2;
  int32_t direction = 1;  // 0 = x, 1 = y, 2 = z
  btCollisionShape* CreateShape(const Vector3& scale) const override;
  detail::ShapeParams Params() const override {
    return {center, Vector4(radius, height, float(direction), 0)};
  }
  bool OnFieldsWritten(std::string& field, std::string& message) override;
};

// A triangle mesh for static scenery (or a kinematic body); `convex` wraps
// the mesh's points in their convex hull, which moving bodies may use. The
// mesh comes from `sharedMesh`, else from the MeshFilter on the object.
class MeshCollider : public ComponentOf<MeshCollider, Collider> {
 public:
  std::shared_ptr<Mesh> sharedMesh;
  bool convex = false;
  btCollisionShape* CreateShape(const Vector3& scale) const override;
  detail::ShapeParams Params() const override;
  bool IsConvex() const override { return convex; }

 private:
  const Mesh* SourceMesh() const;
};

}  // namespace engine
