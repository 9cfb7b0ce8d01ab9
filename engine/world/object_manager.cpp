/*
 * Moves ownership of scene objects between the child lists of their parents and the root lists of
 * scenes, and tells the world's Lifecycle when that changes what is active. New, copied and
 * re-parented objects get their parent, scene and list first and reach RefreshActive last, because
 * that call can run component callbacks. Destroy fills a queue that RunDestroyQueue empties
 * through DestroyObjectNow and DestroyComponentNow; these hold a Ref to their target, since a
 * callback may free it midway. The searches share one walk, ForEachObject, and differ in their
 * visitor.
 */
#include "engine/world/object_manager.h"

#include "engine/core/clone_map.h"
#include "engine/core/log.h"
#include "engine/world/world.h"

namespace engine {

// --- Creation -------------------------------------------------------------------

void ObjectManager::AttachRoot(std::unique_ptr<SceneObject> object, Scene& scene) {
  // The reference is taken before the move and stays valid after it: moving the unique_ptr changes
  // the owner, not the address of the object.
  SceneObject& o = *object;
  o.parent_ = nullptr;
  o.SetSceneRecursive(&scene);
  scene.roots_.push_back(std::move(object));
  // Last, as callbacks started here may look at the object's parent, scene and siblings.
  world_.lifecycle().RefreshActive(o);
}

void ObjectManager::AttachChild(std::unique_ptr<SceneObject> object, SceneObject& parent) {
  SceneObject& o = *object;
  o.parent_ = &parent;
  o.SetSceneRecursive(parent.scene_);
  parent.children_.push_back(std::move(object));
  parent.StructureChanged();
  world_.lifecycle().RefreshActive(o);
}

// Takes the object out of the list that owns it and hands the ownership to the caller. It picks
// the list by parent_ and scene_, so it must run before either is changed, and it leaves both as
// they were for the caller to set. Null means the object was not in that list. Dropping the result
// frees the object with its whole subtree.
std::unique_ptr<SceneObject> ObjectManager::Detach(SceneObject& object) {
  auto& list = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
  if (object.parent_) object.parent_->StructureChanged();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() != &object) continue;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    list.erase(it);
    return owned;
  }
  return nullptr;
}

SceneObject& ObjectManager::CreateObject(std::string name) {
  return CreateObject(std::move(name), world_.scenes().Adopting());
}

SceneObject& ObjectManager::CreateObject(std::string name, Scene& scene) {
  auto object = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
  SceneObject& o = *object;
  AttachRoot(std::move(object), scene);
  return o;
}

SceneObject& ObjectManager::CreateTemplate(std::string name) {
  return CreateObject(std::move(name), world_.scenes().templateScene());
}

// Holds at any depth of a template: attaching sets the scene on the whole hierarchy, so a child
// has the same scene pointer as its root.
bool ObjectManager::IsTemplate(const SceneObject& object) const {
  return object.scene_ == &world_.scenes().templateScene();
}

// The owner and the list are set before ComponentAdded, so that callbacks it leads to can already
// reach the object and find the component on it.
void ObjectManager::AddComponent(SceneObject& object, std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = &object;
  object.components_.push_back(std::move(component));
  object.StructureChanged();
  world_.lifecycle().ComponentAdded(c);
}

void ObjectManager::SetParent(SceneObject& object, SceneObject* parent, bool worldPositionStays) {
  if (parent == object.parent_) return;
  // A parent inside the object's own subtree would close a cycle: the subtree would own itself and
  // no scene would reach it.
  if (parent && parent->IsChildOf(object)) {
    Log::Error("Cannot make " + object.GetName() + " a child of its own descendant " + parent->GetName());
    return;
  }
  Transform& transform = object.transform_;
  // The world placement is read while the old parent is still in place; after the move the same
  // calls would answer for the new parent.
  const Vector3 worldPos = transform.position();
  const Quaternion worldRot = transform.rotation();
  const Vector3 worldScale = transform.lossyScale();
  // Without a new parent the object becomes a root of the scene it is already in; with one, the
  // whole subtree moves to the parent's scene.
  Scene* scene = parent ? parent->scene_ : object.scene_;
  // Detach finds the owning list through the old parent_, so it comes before the assignment below.
  std::unique_ptr<SceneObject> self = Detach(object);
  object.parent_ = parent;
  object.SetSceneRecursive(scene);
  if (parent) {
    parent->children_.push_back(std::move(self));
    parent->StructureChanged();
  } else {
    scene->roots_.push_back(std::move(self));
  }
  transform.Touch();  // the world placement follows the new parent
  if (worldPositionStays) {
    transform.SetPosition(worldPos);
    transform.SetRotation(worldRot);
    // The local scale is the old world scale divided by the parent's, axis by axis: world scale 6
    // under a parent of scale 2 gives 3, and 2 * 3 is 6 again. An axis on which the parent's scale
    // is 0 cannot be divided and takes the world value as it is.
    const Vector3 parentScale = parent ? parent->transform_.lossyScale() : Vector3(1);
    Vector3 local;
    for (int i = 0; i < 3; ++i)
      local[i] = parentScale[i] != 0 ? worldScale[i] / parentScale[i] : worldScale[i];
    transform.SetLocalScale(local);
  }
  // The new parent may be active where the old one was not, or the reverse, so the state is worked
  // out again once the placement is final.
  world_.lifecycle().RefreshActive(object);
}

// --- Copies ---------------------------------------------------------------------

std::unique_ptr<SceneObject> ObjectManager::CloneTree(const SceneObject& original) {
  // Reserve the identity of every copy first, so that references inside the
  // original are re-pointed at the copy as each field is copied.
  detail::CloneMap map;
  // Objects, transforms and components are separate targets of references, so each gets its own
  // entry: the slot of the original leads to its key and the key reserved for the copy. The
  // const_cast is there to call ForEachInHierarchy; the visitor changes nothing in the original.
  const_cast<SceneObject&>(original).ForEachInHierarchy([&](SceneObject& o) {
    map[o.refKey().slot] = {o.refKey(), detail::ReserveRef()};
    map[o.transform_.refKey().slot] = {o.transform_.refKey(), detail::ReserveRef()};
    for (auto& c : o.components_) map[c->refKey().slot] = {c->refKey(), detail::ReserveRef()};
  });
  // Gives back the reservations on every way out, also when a Clone throws. It is declared before
  // the CloneScope and so destroyed after it, which keeps the map's entries valid for as long as
  // the scope is open.
  struct Release {
    detail::CloneMap& map;
    ~Release() {
      for (auto& [slot, pair] : map) detail::ReleaseReservedRef(pair.copy);
    }
  } release{map};

  detail::CloneScope scope(map);
  // The lambda gets itself as a parameter because it cannot name itself in its own body. Each call
  // answers a finished subtree, which the caller then hangs under its own node.
  auto copyNode = [](const SceneObject& from, auto& self) -> std::unique_ptr<SceneObject> {
    auto node = std::unique_ptr<SceneObject>(new SceneObject(from));
    for (auto& c : from.components_) {
      if (c->destroyQueued_) continue;
      std::unique_ptr<Component> copy = c->Clone();
      copy->owner_ = node.get();
      node->components_.push_back(std::move(copy));
    }
    for (auto& child : from.children_) {
      if (child->destroyQueued_) continue;
      std::unique_ptr<SceneObject> childCopy = self(*child, self);
      childCopy->parent_ = node.get();
      node->children_.push_back(std::move(childCopy));
    }
    return node;
  };
  return copyNode(original, copyNode);
}

// Hands the finished copy to the world. Name and placement must be set before this, as the copy
// may wake inside the attach call.
void ObjectManager::Place(std::unique_ptr<SceneObject> copy, SceneObject* parent) {
  if (parent) AttachChild(std::move(copy), *parent);
  else AttachRoot(std::move(copy), world_.scenes().Adopting());
}

SceneObject& ObjectManager::Instantiate(const SceneObject& original, SceneObject* parent,
                                        bool worldPositionStays) {
  // Both are read in world space from the original before anything is copied.
  const Vector3 position = original.transform().position();
  const Quaternion rotation = original.transform().rotation();
  std::unique_ptr<SceneObject> copy = CloneTree(original);
  SceneObject& o = *copy;
  o.SetName(original.GetName() + "(Clone)");
  o.parent_ = parent;  // placement is computed against the new parent
  // Under a parent and without worldPositionStays, neither setter runs and the copy keeps the
  // local placement it was cloned with. Without a parent the original's world placement is used
  // whatever the flag says, so a copy of a child does not jump when it becomes a root.
  if (!parent || worldPositionStays) {
    o.transform_.SetPosition(position);
    o.transform_.SetRotation(rotation);
  }
  Place(std::move(copy), parent);
  return o;
}

SceneObject& ObjectManager::Instantiate(const SceneObject& original, const Vector3& position,
                                        const Quaternion& rotation, SceneObject* parent) {
  std::unique_ptr<SceneObject> copy = CloneTree(original);
  SceneObject& o = *copy;
  o.SetName(original.GetName() + "(Clone)");
  // Set ahead of the setters, which take world values and need the new parent to turn them into
  // local ones. The parent's child list learns of the copy later, in Place.
  o.parent_ = parent;
  o.transform_.SetPosition(position);
  o.transform_.SetRotation(rotation);
  Place(std::move(copy), parent);
  return o;
}

Component& ObjectManager::InstantiateComponent(const Component& original, SceneObject* parent) {
  const SceneObject& owner = original.gameObject();
  size_t index = 0;
  while (owner.components_[index].get() != &original) ++index;
  // With false, a copy under a parent keeps its local placement; without a parent it still takes
  // the owner's world placement.
  SceneObject& copy = Instantiate(owner, parent, false);
  return *copy.components_[index];
}

// --- Destruction ------------------------------------------------------------------

void ObjectManager::Destroy(Object& object, float delay) {
  if (delay > 0) {
    // The due time is absolute: a delay of 0.5 asked for at time 12 is due at 12.5. The Ref does
    // not keep the target alive, and destroyQueued_ stays unset until then, so an earlier Destroy
    // of the same target still works.
    delayedDestroys_.push_back({Ref<Object>(&object), world_.time().time + delay});
    return;
  }
  if (auto* o = dynamic_cast<SceneObject*>(&object)) {
    // The flag lets a target into the queue once, however often Destroy is called. CloneTree reads
    // it too, to skip what is about to go.
    if (o->destroyQueued_) return;
    o->destroyQueued_ = true;
  } else if (auto* c = dynamic_cast<Component*>(&object)) {
    if (c->destroyQueued_) return;
    c->destroyQueued_ = true;
  } else {
    Log::Error("Destroy: only scene objects and components can be destroyed: '" + object.GetName() + "'");
    return;
  }
  destroyQueue_.emplace_back(&object);
}

void ObjectManager::DestroyImmediate(Object& object) {
  if (const Component* running = world_.lifecycle().inCallback()) {
    const SceneObject* runningObject = running->owner_;
    auto* o = dynamic_cast<SceneObject*>(&object);
    // An object is also refused when the running component sits deeper in its hierarchy, because
    // freeing an ancestor frees the whole subtree. Another component on the same object can still
    // go at once.
    if (&object == running || (o && runningObject && runningObject->IsChildOf(*o))) {
      // Freeing the object whose callback is on the stack would leave that
      // callback running on freed memory: fall back to the deferred form.
      Log::Warning("DestroyImmediate of '" + object.GetName() +
                   "' from its own callback; destroying at the end of the frame instead");
      Destroy(object);
      return;
    }
  }
  if (auto* o = dynamic_cast<SceneObject*>(&object)) DestroyObjectNow(*o);
  else if (auto* c = dynamic_cast<Component*>(&object)) DestroyComponentNow(*c);
  else
    Log::Error("DestroyImmediate: only scene objects and components can be destroyed: '" + object.GetName() +
               "'");
}

void ObjectManager::DestroyObjectNow(SceneObject& object) {
  // A callback below may ask again to destroy this object or one under it; the mark set on the
  // whole hierarchy turns that request into a no-op.
  if (object.destroying_) return;
  Ref<SceneObject> alive(&object);
  Lifecycle& lifecycle = world_.lifecycle();
  object.ForEachInHierarchy([](SceneObject& o) { o.destroying_ = true; });
  // Also when the object is inactive already: destroyed from a callback of
  // its parent's deactivation, it was marked inactive before its components
  // heard of it, and they must leave the per-frame lists before they go.
  lifecycle.Deactivate(object);
  // Checked after each round of callbacks: if one of them led to the object being freed, nothing
  // of it may be touched any more.
  if (!alive) return;
  object.ForEachInHierarchy([&](SceneObject& o) {
    // Goes by index and reads the size again on each turn, since OnDestroy may add a component and
    // so move the vector's storage.
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      // Pending invokes and routines refer to the component, so they are stopped before its
      // OnDestroy and well before its memory goes.
      if (c.invokeCount_ > 0) world_.invocations().CancelInvokes(c);
      if (c.routineCount_ > 0) world_.routines().StopAll(c);
      lifecycle.NotifyDestroyed(c);
    }
  });
  if (!alive) return;
  // Out of the list first, freed second: destructors run when the parent or scene no longer lists
  // the object. The children go with it through their owning pointers.
  std::unique_ptr<SceneObject> owned = Detach(object);
  owned.reset();
}

void ObjectManager::DestroyComponentNow(Component& c) {
  Ref<Component> alive(&c);
  // True makes the disable stop the component's routines as well, which is why just the invokes
  // are left to cancel below.
  world_.lifecycle().DeactivateComponent(c, true);
  if (!alive) return;
  if (c.invokeCount_ > 0) world_.invocations().CancelInvokes(c);
  world_.lifecycle().NotifyDestroyed(c);
  if (!alive) return;
  auto& list = c.owner_->components_;
  c.owner_->StructureChanged();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == &c) {
      // The component is held here while its entry is erased and is freed on return, so its
      // destructor does not run in the middle of a change to the list.
      std::unique_ptr<Component> owned = std::move(*it);
      list.erase(it);
      return;
    }
}

// Reads the root list afresh on each turn, because callbacks may add or remove roots; a root added
// to this scene meanwhile is destroyed too.
void ObjectManager::DestroyAllIn(Scene& scene) {
  while (!scene.roots_.empty()) DestroyObjectNow(*scene.roots_.back());
}

void ObjectManager::RunDestroyQueue() {
  if (!delayedDestroys_.empty()) {
    const double now = world_.time().time;
    for (auto& d : delayedDestroys_)
      if (d.due <= now + kTimeEpsilon) {
        // Called without a delay, so this appends to destroyQueue_ and not to the list being
        // walked. The target is then destroyed in this same pass.
        if (Object* o = d.target.get()) Destroy(*o);
        d.target = nullptr;
      }
    // Drops the entries handled above together with those whose target was freed some other way
    // before it was due.
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.target; });
  }
  while (!destroyQueue_.empty()) {
    // The swap leaves destroyQueue_ free to take what callbacks queue while the other list is
    // walked. The outer loop repeats until nothing new arrives, so destroys asked for in OnDestroy
    // happen in this pass.
    std::swap(destroyQueue_, destroyRunning_);
    for (auto& ref : destroyRunning_) {
      Object* target = ref.get();
      // Already freed, for example with a parent that stood earlier in the queue.
      if (!target) continue;
      if (auto* o = dynamic_cast<SceneObject*>(target)) DestroyObjectNow(*o);
      else if (auto* c = dynamic_cast<Component*>(target)) DestroyComponentNow(*c);
    }
    destroyRunning_.clear();
  }
}

// Forgets the pending destroys without carrying them out.
void ObjectManager::Clear() {
  destroyQueue_.clear();
  delayedDestroys_.clear();
}

void ObjectManager::DontDestroyOnLoad(SceneObject& object) {
  // Works on the root, since a child belongs to its parent's list and could not change scenes
  // alone.
  SceneObject& root = object.Root();
  Scene& survivors = world_.scenes().survivorsScene();
  if (root.scene_ == &survivors) return;
  if (IsTemplate(root)) {
    Log::Warning("DontDestroyOnLoad: '" + root.GetName() + "' is a template and stays one");
    return;
  }
  std::unique_ptr<SceneObject> owned = Detach(root);
  if (owned) AttachRoot(std::move(owned), survivors);
}

// --- Finding --------------------------------------------------------------------

void ObjectManager::ForEachObject(const std::function<bool(SceneObject&)>& visit,
                                  bool includeInactive) const {
  // False means stop everything and is passed up through all levels. An inactive object answers
  // true without looking at its children: the walk skips that branch and goes on with the next
  // one.
  auto walk = [&](SceneObject& o, auto& self) -> bool {
    if (!includeInactive && !o.activeInHierarchy_) return true;
    if (!visit(o)) return false;
    for (size_t i = 0; i < o.children_.size(); ++i)
      if (!self(*o.children_[i], self)) return false;
    return true;
  };
  auto walkScene = [&](const Scene& scene) {
    for (size_t i = 0; i < scene.roots_.size(); ++i)
      if (!walk(*scene.roots_[i], walk)) return false;
    return true;
  };
  const SceneManager& scenes = world_.scenes();
  for (size_t i = 0; i < scenes.sceneCount(); ++i) {
    const Scene& scene = scenes.GetSceneAt(i);
    // A scene still being built has loaded_ unset and is passed over. The survivors' scene comes
    // last, and the template scene is not visited at all.
    if (scene.loaded_ && !walkScene(scene)) return;
  }
  walkScene(scenes.survivorsScene());
}

// A name without a slash matches at any depth; one with a slash is a path from a root. So "Door"
// finds a nested object, while "/Door" finds a root of that name.
SceneObject* ObjectManager::Find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  if (nameOrPath.find('/') != std::string_view::npos) {
    // For "/House/Hall/Door" the leading slash goes, rootName is "House" and rest is "Hall/Door".
    // A path with nothing after the root's name, such as "House/", means the root itself.
    std::string_view path = nameOrPath.front() == '/' ? nameOrPath.substr(1) : nameOrPath;
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    SceneObject* found = nullptr;
    ForEachObject(
        [&](SceneObject& o) {
          if (o.parent_ || o.GetName() != rootName) return true;
          SceneObject* hit = rest.empty() ? &o : o.FindChild(rest);
          // The walk has checked the root, but the object at the end of the path may be inactive.
          // The search then goes on, as another root may have the same name.
          if (hit && hit->activeInHierarchy_) found = hit;
          return found == nullptr;
        },
        false);
    return found;
  }
  SceneObject* found = nullptr;
  ForEachObject(
      [&](SceneObject& o) {
        if (o.GetName() == nameOrPath) found = &o;
        return found == nullptr;
      },
      false);
  return found;
}

// Answers the first match in visiting order, parents before their children.
SceneObject* ObjectManager::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  ForEachObject(
      [&](SceneObject& o) {
        if (o.tag_ == tag) found = &o;
        return found == nullptr;
      },
      false);
  return found;
}

std::vector<SceneObject*> ObjectManager::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  ForEachObject(
      [&](SceneObject& o) {
        if (o.tag_ == tag) out.push_back(&o);
        return true;
      },
      false);
  return out;
}

}  // namespace engine
