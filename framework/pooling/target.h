#pragma once
// A spawn point: a scene object's placement, followed live (its position is
// read at each use), or a fixed world position; or nothing.
#include "engine/scene/scene_object.h"

namespace Quillon {

struct Target {
  engine::Vector3 _position{0, 0, 0};
  engine::Ref<engine::SceneObject> _target;
  bool _notEmpty = false;
  bool _isTransform = false;

  Target() = default;
  explicit Target(engine::SceneObject& placement) : _target(placement), _notEmpty(true), _isTransform(true) {}
  explicit Target(const engine::Vector3& position) : _position(position), _notEmpty(true) {}

  engine::Vector3 Position() const {
    if (engine::SceneObject* placement = Placement()) return placement->transform().position();
    return _position;
  }
  // The followed placement, or none (a fixed position, or one destroyed).
  engine::SceneObject* Placement() const { return _isTransform ? _target.get() : nullptr; }
  bool Empty() const { return !_notEmpty; }
};

}  // namespace Quillon
