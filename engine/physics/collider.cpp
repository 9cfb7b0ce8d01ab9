/*
 * Turns collider settings into Bullet shapes and ties each collider to the physics of its world.
 * Enabling hands the collider to the PhysicsWorld service, and disabling takes it out again. Each
 * type's CreateShape works the object's scale into the dimensions, because Bullet gets finished
 * sizes here, and returns a newly allocated shape that the caller must own. Field writes are
 * checked by OnFieldsWritten, yet the shape code also clamps or takes absolute values, so values
 * set directly from code still give usable dimensions. The reflection entries at the end expose
 * the editable fields.
 */
#include "engine/physics/collider.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include "engine/physics/physics_internal.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/world/world.h"

namespace engine {

namespace detail {
// Goes to the world stored in the state, not to World::Current(), which need not be the same one.
// That world must still exist when the slot lets go.
void ReleaseColliderState(ColliderState* state) { state->world->ReleaseCollider(state); }
}  // namespace detail

namespace {

float MaxOf(const Vector3& v) { return std::max({v.x, v.y, v.z}); }

// Bullet rounds convex shapes by a margin that lies inside the box: keep it
// within thin boxes.
btCollisionShape* MakeBox(const Vector3& halfExtents) {
  const Vector3 half = glm::max(halfExtents, Vector3(0));
  auto* box = new btBoxShape(detail::ToBt(half));
  const float smallest = std::min({half.x, half.y, half.z});
  // A smallest half extent of 0.01 limits the margin to 0.005. The outer size stays the same, as
  // Bullet takes the margin from the inside of a box.
  if (box->getMargin() > smallest * 0.5f) box->setMargin(smallest * 0.5f);
  return box;
}

bool Negative(float value, const char* name, std::string& field, std::string& message) {
  // Written as >= so that NaN, which fails every comparison, is refused as well.
  if (value >= 0) return false;
  field = name;
  message = std::string("the ") + name + " must not be negative, not " + std::to_string(value);
  return true;
}

// A triangle mesh with the mesh's triangles copied in, scaled: the shape
// owns its triangles (the mesh may change or go later).
struct TriangleData {
  TriangleData(const Mesh& mesh, size_t count, const Vector3& scale) {
    auto vertex = [&](uint32_t index) {
      // An index past the vertex list becomes the origin instead of an out-of-bounds read.
      return index < mesh.vertices.size() ? detail::ToBt(mesh.vertices[index] * scale) : btVector3(0, 0, 0);
    };
    for (size_t t = 0; t < count; ++t)
      triangles.addTriangle(vertex(mesh.indices[t * 3]), vertex(mesh.indices[t * 3 + 1]),
                            vertex(mesh.indices[t * 3 + 2]));
  }
  btTriangleMesh triangles;
};
class MeshShape : private TriangleData, public btBvhTriangleMeshShape {
 public:
  // TriangleData must stay the first base: Bullet keeps a pointer to the triangles and builds its
  // tree from them in its constructor, so they have to exist before that base and outlive it.
  MeshShape(const Mesh& mesh, size_t count, const Vector3& scale)
      : TriangleData(mesh, count, scale), btBvhTriangleMeshShape(&this->triangles, true) {}
};

}  // namespace

Rigidbody* Collider::attachedRigidbody() const {
  return slot.state && slot.state->body ? slot.state->body->body : nullptr;
}

bool Collider::inPhysicsWorld() const { return slot.state && slot.state->inWorld; }

void Collider::OnEnable() { World::Current().Service<PhysicsWorld>().Enable(*this); }

void Collider::OnDisable() {
  // Without state there is nothing to withdraw, so the service is not looked up.
  if (!slot.state) return;
  if (PhysicsWorld* physics = World::Current().FindService<PhysicsWorld>()) physics->Disable(*this);
}

btCollisionShape* BoxCollider::CreateShape(const Vector3& scale) const {
  // `size` holds full edge lengths and Bullet wants halves: size 2 at scale 3 gives a half extent
  // of 3.
  return MakeBox(glm::abs(size) * scale * 0.5f);
}

bool BoxCollider::OnFieldsWritten(std::string& field, std::string& message) {
  return !(Negative(size.x, "size.x", field, message) || Negative(size.y, "size.y", field, message) ||
           Negative(size.z, "size.z", field, message));
}

btCollisionShape* SphereCollider::CreateShape(const Vector3& scale) const {
  // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 3, 2) gives
  // 1.5.
  return new btSphereShape(std::max(radius, 0.0f) * MaxOf(scale));
}

bool SphereCollider::OnFieldsWritten(std::string& field, std::string& message) {
  return !Negative(radius, "radius", field, message);
}

btCollisionShape* CapsuleCollider::CreateShape(const Vector3& scale) const {
  const int axis = std::clamp(direction, 0, 2);
  const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  const float r = std::max(radius, 0.0f) * across;
  // Bullet's capsule height leaves out the round ends. With radius 0.5, height 2, direction 1 and
  // scale (1, 3, 2), r is 1 and the cylinder is 2 * 3 - 2 = 4. A height below two radii leaves 0,
  // a plain sphere.
  const float cylinder = std::max(std::max(height, 0.0f) * scale[axis] - 2 * r, 0.0f);
  switch (axis) {
    case 0:
      return new btCapsuleShapeX(r, cylinder);
    case 2:
      return new btCapsuleShapeZ(r, cylinder);
    default:
      return new btCapsuleShape(r, cylinder);
  }
}

bool CapsuleCollider::OnFieldsWritten(std::string& field, std::string& message) {
  if (Negative(radius, "radius", field, message) || Negative(height, "height", field, message)) return false;
  if (direction < 0 || direction > 2) {
    field = "direction";
    message = "the direction is 0 (x), 1 (y) or 2 (z), not " + std::to_string(direction);
    return false;
  }
  return true;
}

const Mesh* MeshCollider::SourceMesh() const {
  if (sharedMesh) return sharedMesh.get();
  const MeshFilter* filter = GetComponent<MeshFilter>();
  return filter && filter->sharedMesh ? filter->sharedMesh.get() : nullptr;
}

detail::ShapeParams MeshCollider::Params() const {
  const Mesh* mesh = SourceMesh();
  // The version is included because an edited mesh keeps its address; a new version makes the
  // parameters compare unequal.
  return {center, Vector4(convex ? 1 : 0, 0, 0, 0), mesh, mesh ? mesh->version() : 0};
}

btCollisionShape* MeshCollider::CreateShape(const Vector3& scale) const {
  const Mesh* mesh = SourceMesh();
  // Counts only whole index triples, so that TriangleData never reads past the end of `indices`.
  const size_t triangles = mesh ? std::min(mesh->triangleCount(), mesh->indices.size() / 3) : 0;
  if (convex) {
    auto* hull = new btConvexHullShape();
    // Passing false puts off the bounding box update, which is then done once after the loop
    // instead of for each point.
    if (mesh)
      for (const Vector3& v : mesh->vertices) hull->addPoint(detail::ToBt(v * scale), false);
    hull->recalcLocalAabb();
    return hull;
  }
  if (triangles == 0) return new btEmptyShape();  // nothing to touch until the mesh has triangles
  return new MeshShape(*mesh, triangles, scale);
}

}  // namespace engine

// Derived types name Collider as their base and list only their own fields.
REFLECT_TYPE(engine::Collider, engine::Component) {
  using engine::Collider;
  type.Field("isTrigger", &Collider::isTrigger);
  type.Field("center", &Collider::center);
}

REFLECT_TYPE(engine::BoxCollider, engine::Collider) { type.Field("size", &engine::BoxCollider::size); }

REFLECT_TYPE(engine::SphereCollider, engine::Collider) {
  type.Field("radius", &engine::SphereCollider::radius);
}

REFLECT_TYPE(engine::CapsuleCollider, engine::Collider) {
  using engine::CapsuleCollider;
  type.Field("radius", &CapsuleCollider::radius);
  type.Field("height", &CapsuleCollider::height);
  type.Field("direction", &CapsuleCollider::direction);
}

REFLECT_TYPE(engine::MeshCollider, engine::Collider) { type.Field("convex", &engine::MeshCollider::convex); }
