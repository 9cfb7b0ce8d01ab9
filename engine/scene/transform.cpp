/*
 * Works out world placement from local position, rotation and scale on each call instead of
 * caching it. World reads walk up the owner's parents and combine their local values, so the cost
 * grows with depth. World writes convert the given value into the parent's space, store it as a
 * local value and call Touch for a new tick. Descendants are not told of a move;
 * hierarchyChangeTick finds it in the ancestors' ticks.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <cstring>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "engine/scene/scene_object.h"

namespace engine {
namespace {
Quaternion FromEulerDegrees(const Vector3& d) {
  // Applied as Z, then X, then Y (roll, pitch, yaw), the usual order for games.
  Vector3 r = glm::radians(d);
  return glm::angleAxis(r.y, Vector3(0, 1, 0)) * glm::angleAxis(r.x, Vector3(1, 0, 0)) *
         glm::angleAxis(r.z, Vector3(0, 0, 1));
}
// Bit for bit, so a few loads and compares. A rotation or scale that only
// reads as the identity (a -0 component) takes the general path, which places
// the same.
bool StoredAsIdentity(const Quaternion& rotation, const Vector3& scale) {
  static const Quaternion kIdentity(1, 0, 0, 0);
  static const Vector3 kOne(1);
  return std::memcmp(&rotation, &kIdentity, sizeof rotation) == 0 &&
         std::memcmp(&scale, &kOne, sizeof scale) == 0;
}
Vector3 ToEulerDegrees(const Quaternion& q) {
  glm::mat4 m = glm::mat4_cast(q);
  float x, y, z;
  // The order must mirror FromEulerDegrees, or the angles would not rebuild the same rotation. The
  // outputs come back as y, x, z.
  glm::extractEulerAngleYXZ(m, y, x, z);
  Vector3 d = glm::degrees(Vector3(x, y, z));
  // Moves negative angles up a full turn: -90 reads as 270.
  for (int i = 0; i < 3; ++i)
    if (d[i] < 0) d[i] += 360.0f;
  return d;
}
}  // namespace

Vector3 Transform::localEulerAngles() const { return ToEulerDegrees(localRotation_); }
void Transform::SetLocalEulerAngles(const Vector3& d) { SetLocalRotation(FromEulerDegrees(d)); }

glm::mat4 Transform::localMatrix() const {
  // A point is scaled first, then rotated, then moved. With position (10, 0, 0), scale 2 and no
  // rotation, (1, 0, 0) lands at (12, 0, 0).
  glm::mat4 m = glm::translate(glm::mat4(1), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorldMatrix() const {
  glm::mat4 m = localMatrix();
  // Each ancestor multiplies from the left, so the root's placement is applied last.
  for (SceneObject* p = owner_->parent(); p; p = p->parent()) m = p->transform().localMatrix() * m;
  return m;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
  Transform* p = parent();
  // The parent's matrix is enough, because an object's own rotation and scale do not move its
  // origin.
  return p ? Vector3(p->localToWorldMatrix() * glm::vec4(localPosition_, 1)) : localPosition_;
}

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (SceneObject* p = owner_->parent(); p; p = p->parent()) q = p->transform().localRotation_ * q;
  return q;
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  // Ignores rotations between levels. A child turned 90 degrees about Z under scale (2, 1, 1)
  // still reports x = 2, though the stretch runs along its y axis.
  for (SceneObject* p = owner_->parent(); p; p = p->parent()) s *= p->transform().localScale_;
  return s;
}

Vector3 Transform::eulerAngles() const { return ToEulerDegrees(rotation()); }

void Transform::SetPosition(const Vector3& world) {
  Transform* p = parent();
  localPosition_ = p ? p->InverseTransformPoint(world) : world;
  Touch();
}

void Transform::SetRotation(const Quaternion& world) {
  Transform* p = parent();
  localRotation_ = p ? glm::inverse(p->rotation()) * world : world;
  Touch();
}

void Transform::SetEulerAngles(const Vector3& d) { SetRotation(FromEulerDegrees(d)); }

void Transform::SetPositionAndRotation(const Vector3& world, const Quaternion& rotation) {
  Transform* p = parent();
  if (!p) {
    localPosition_ = world;
    localRotation_ = rotation;
  } else if (!p->parent()) {
    // Under a root (a pool, a spawn parent), most often one that neither
    // rotates nor scales; otherwise one inverse serves both.
    if (StoredAsIdentity(p->localRotation_, p->localScale_)) {
      // With no rotation or scale to undo, a subtraction is enough: parent at (5, 0, 0) and world
      // (8, 0, 0) store (3, 0, 0).
      localPosition_ = world - p->localPosition_;
      localRotation_ = rotation;
      Touch();
      return;
    }
    // This parent has no parent, so its local values are also its world values.
    const Quaternion undo = glm::inverse(p->localRotation_);
    localPosition_ = (undo * (world - p->localPosition_)) / p->localScale_;
    localRotation_ = undo * rotation;
  } else {
    localPosition_ = p->InverseTransformPoint(world);
    localRotation_ = glm::inverse(p->rotation()) * rotation;
  }
  Touch();
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  return Vector3(localToWorldMatrix() * glm::vec4(local, 1));
}
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  // Undoes each level's translation, rotation and scale from the root down:
  // the same result as the inverse of the world matrix, without a general
  // 4x4 inverse (placing pooled copies under their pool does this per spawn).
  Transform* p = parent();
  // The recursion reaches the root first, so each level receives a point already in its parent's
  // space.
  const Vector3 inParent = p ? p->InverseTransformPoint(world) : world;
  // Reverses the steps of localMatrix; the division needs every scale component to be non-zero.
  return (glm::inverse(localRotation_) * (inParent - localPosition_)) / localScale_;
}
Vector3 Transform::TransformDirection(const Vector3& local) const { return rotation() * local; }
Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
  return glm::inverse(rotation()) * world;
}

Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  // A local delta is turned but not scaled, so (0, 0, 1) moves one world unit even under a parent
  // with scale 2.
  if (worldSpace) SetPosition(position() + delta);
  else SetPosition(position() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
  Quaternion q = FromEulerDegrees(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the object's own.
  if (worldSpace) SetRotation(q * rotation());
  else SetLocalRotation(localRotation_ * q);
}

uint64_t Transform::hierarchyChangeTick() const {
  // Moving a grandparent stamps its own tick and not this one, so the maximum over the chain
  // reveals the change.
  uint64_t tick = changeTick_;
  for (SceneObject* p = owner_->parent(); p; p = p->parent())
    tick = std::max(tick, p->transform().changeTick_);
  return tick;
}

Transform* Transform::parent() const {
  SceneObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  owner_->SetParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}
Transform& Transform::root() const { return owner_->Root().transform(); }
int Transform::childCount() const { return static_cast<int>(owner_->childCount()); }
Transform& Transform::GetChild(int index) const {
  return owner_->GetChild(static_cast<size_t>(index)).transform();
}
int Transform::GetSiblingIndex() const { return owner_->GetSiblingIndex(); }
void Transform::SetSiblingIndex(int index) { owner_->SetSiblingIndex(index); }
void Transform::SetAsFirstSibling() { owner_->SetSiblingIndex(0); }
void Transform::SetAsLastSibling() { owner_->SetSiblingIndex(1 << 30); }
Transform* Transform::Find(std::string_view path) const {
  SceneObject* o = owner_->FindChild(path);
  return o ? &o->transform() : nullptr;
}
bool Transform::IsChildOf(const Transform& ancestor) const {
  return owner_->IsChildOf(ancestor.gameObject());
}

}  // namespace engine
