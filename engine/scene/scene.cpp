/*
 * Builds and tears down a scene and lists its roots as non-owning pointers.
 */
#include "engine/scene/scene.h"

#include "engine/scene/scene_object.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex, bool holdsTemplates)
    : buildIndex_(buildIndex), holdsTemplates_(holdsTemplates) {
  SetName(std::move(name));
}

Scene::~Scene() {
  // Comes first, so the roots' destructors never see the scene as alive.
  MarkDead();
  roots_.clear();
}

std::vector<SceneObject*> Scene::GetRootObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

}  // namespace engine
