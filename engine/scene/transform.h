#pragma once
// Placement of a scene object: local position, rotation and scale relative to
// the parent, and the world placement derived from them. The hierarchy itself
// (parent, children, sibling order) lives on SceneObject; Transform forwards.
//
// A transform is an engine object of its own (it lives and dies with its
// scene object), so that a Ref or a typed value can hold a placement node;
// in a template copy, references to a transform inside the template are
// re-pointed at the copy's, as for objects and components.
#include <string_view>

#include <glm/mat4x4.hpp>

#include "engine/core/object.h"
#include "engine/core/types.h"

namespace engine {

class SceneObject;

namespace detail {
// A process-wide clock of placement changes: every change of a transform
// takes the next tick. It only orders changes (a subsystem that mirrors
// placements, such as physics, compares ticks to find what moved since it
// last looked), so sharing it between worlds shares no state of theirs.
inline uint64_t transformClock = 0;
}  // namespace detail

class Transform final : public Object {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  // A copy for `owner` (a template copy): the placement, and the identity the
  // copy in progress reserved for it.
  Transform(const Transform& other, SceneObject& owner)
      : Object(other),
        owner_(&owner),
        localPosition_(other.localPosition_),
        localRotation_(other.localRotation_),
        localScale_(other.localScale_) {}
  Transform(const Transform&) = delete;
  std::string_view TypeName() const override { return "Transform"; }

  SceneObject& gameObject() const { return *owner_; }

  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
  }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = q;
    Touch();
  }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
  }
  Vector3 localEulerAngles() const;  // degrees
  void SetLocalEulerAngles(const Vector3& degrees);

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  Vector3 eulerAngles() const;
  void SetPosition(const Vector3& world);
  void SetRotation(const Quaternion& world);
  void SetEulerAngles(const Vector3& degrees);
  // Both at once, walking the parents once: the same result as SetPosition
  // then SetRotation.
  void SetPositionAndRotation(const Vector3& world, const Quaternion& rotation);

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const;
  Vector3 InverseTransformDirection(const Vector3& world) const;

  Vector3 forward() const;  // +Z
  Vector3 right() const;    // +X
  Vector3 up() const;       // +Y

  void Translate(const Vector3& delta, bool worldSpace = false);
  void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);

  // Hierarchy (forwarded to the scene object).
  Transform* parent() const;
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& root() const;
  int childCount() const;
  Transform& GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling();
  void SetAsLastSibling();
  // Finds a descendant by a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;

  // The tick of this transform's last change (its own placement or its
  // parent), and the latest tick of it and its ancestors: when that grows,
  // the world placement may have changed.
  uint64_t changeTick() const { return changeTick_; }
  uint64_t hierarchyChangeTick() const;
  // Marks the placement as changed.
  void Touch() { changeTick_ = ++detail::transformClock; }

 private:
  friend class SceneObject;
  SceneObject* owner_;
  // Before the placement, so that placing a copy (position, rotation and
  // this tick) writes one short run of memory.
  uint64_t changeTick_ = ++detail::transformClock;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
};

}  // namespace engine
