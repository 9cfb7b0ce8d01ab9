/*
 * Implements the object tree: sibling order, lookup by path, scene membership and teardown. A
 * parent owns its children and a scene its roots, so the sibling methods choose between those two
 * lists by parent_, and an object without a parent must have a scene there. The upward walks
 * follow parent_, a plain back pointer.
 */
#include "engine/scene/scene_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/scene.h"

namespace engine {

SceneObject::SceneObject(std::string name) { SetName(std::move(name)); }

SceneObject::SceneObject(const SceneObject& other)
    : Object(other),
      layer_(other.layer_),
      activeSelf_(other.activeSelf_),
      transform_(other.transform_, *this),
      tag_(other.tag_) {}

SceneObject::~SceneObject() {
  // Children and components die with their owner; empty refs to this object
  // first so that their destructors never see it as alive.
  MarkDead();
  // Cleared here while transform_ and tag_ still exist; left to member order, those two would be
  // destroyed first.
  children_.clear();
  components_.clear();
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer >= kLayerCount) {
    Log::Error("A layer must be in the range [0..31]: " + std::to_string(layer));
    return;
  }
  layer_ = layer;
}

bool SceneObject::RootActiveInScene() const { return scene_ && scene_->loaded_ && !scene_->holdsTemplates_; }

SceneObject& SceneObject::Root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& child : children_) child->SetSceneRecursive(scene);
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

int SceneObject::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void SceneObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  int current = GetSiblingIndex();
  if (current < 0) return;
  // The target is the position after the move: in A B C D, moving A to 2 first leaves B C D, then
  // gives B C A D.
  int target = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (parent_) parent_->StructureChanged();
  auto self = std::move(list[current]);
  list.erase(list.begin() + current);
  list.insert(list.begin() + target, std::move(self));
}

// Takes the first child that matches each part of the path and does not go back to try later
// siblings of the same name. An empty path or an unmatched part gives null.
SceneObject* SceneObject::FindChild(std::string_view path) const {
  const SceneObject* o = this;
  while (!path.empty() && o) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const SceneObject* next = nullptr;
    for (auto& child : o->children_)
      if (child->GetName() == part) {
        next = child.get();
        break;
      }
    o = next;
  }
  return const_cast<SceneObject*>(o == this ? nullptr : o);
}

}  // namespace engine
