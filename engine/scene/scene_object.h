#pragma once
// Scene objects: named nodes of a scene's hierarchy that carry a transform
// and components. An object is owned by its parent, or by its scene when it
// is a root. Templates are objects held outside every loaded scene, so they
// are never active in the hierarchy.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/scene/activation_plan.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"

namespace engine {

class Component;
class Scene;

class SceneObject final : public Object {
 public:
  // Creates an active object at the root of the world's active scene (or of
  // the scene being loaded). The world owns it.
  static SceneObject& Create(std::string name = "New Object");

  ~SceneObject() override;
  std::string_view TypeName() const override { return "SceneObject"; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Scene* scene() const { return scene_; }

  // Hierarchy.
  SceneObject* parent() const { return parent_; }
  SceneObject& Root();
  size_t childCount() const { return children_.size(); }
  SceneObject& GetChild(size_t index) const { return *children_[index]; }
  // Re-parents; null moves the object to the root of its scene. With
  // worldPositionStays the world placement is kept, else the local one.
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const SceneObject& ancestor) const;
  SceneObject* FindChild(std::string_view path) const;

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    AddComponent(std::move(component));
    return ref;
  }
  Component& AddComponent(std::unique_ptr<Component> component);
  size_t componentCount() const { return components_.size(); }
  Component& GetComponentAt(size_t index) const { return *components_[index]; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) out.push_back(t);
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    GetComponents(out);
    return out;
  }
  // Depth first, this object first. Inactive objects are skipped unless asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& child : children_)
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (auto& child : children_) child->GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (includeInactive || o->activeInHierarchy_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const SceneObject* o = this; o; o = o->parent_)
      if (includeInactive || o->activeInHierarchy_) o->GetComponents(out);
    return out;
  }

  // Visits this object and its descendants, parent before children.
  template <class F>
  void ForEachInHierarchy(F&& visit) {
    visit(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInHierarchy(visit);
  }

  bool destroyQueued() const { return destroyQueued_; }

  // Grows whenever a child or component is added to, removed from, moved in
  // or reordered in this object's hierarchy (this object or a descendant).
  uint32_t structureVersion() const { return structureVersion_; }

 private:
  // The world's parts own the hierarchy and activation state below.
  friend class Lifecycle;
  friend class ObjectManager;
  friend class SceneManager;
  friend class Scene;
  friend class Component;
  friend class Transform;

  explicit SceneObject(std::string name);
  SceneObject(const SceneObject& other);  // copies fields, not children or components

  // Active in the hierarchy: its own flag, not being destroyed, and its
  // parent active (a root: its scene loaded and not a template scene).
  // Inline: the activation walks ask it of every object they pass.
  bool ComputeActiveInHierarchy() const {
    if (!activeSelf_ || destroying_) return false;
    return parent_ ? parent_->activeInHierarchy_ : RootActiveInScene();
  }
  bool RootActiveInScene() const;
  void SetSceneRecursive(Scene* scene);
  // Marks the structure of this object and of its ancestors as changed.
  void StructureChanged() {
    for (SceneObject* o = this; o; o = o->parent_) ++o->structureVersion_;
  }

  // What activation walks read comes first, next to the object's header: the
  // layer fills the header's padding, and the parent and the flags (all that
  // a walk reads of an object below the one shown or hidden) take twelve
  // bytes that never straddle two cache lines; the plan follows. The
  // placement and the tag come after.
  int layer_ = 0;
  SceneObject* parent_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyQueued_ = false;
  bool destroying_ = false;
  uint32_t structureVersion_ = 0;
  std::unique_ptr<ActivationPlan> activationPlan_;  // kept on request, never copied
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<SceneObject>> children_;
  Transform transform_{*this};
  std::string tag_ = "Untagged";
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return owner_->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine
