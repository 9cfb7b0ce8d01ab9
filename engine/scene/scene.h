#pragma once
// A scene: a named set of root objects with a build index. Scenes are made
// and owned by the world; see SceneManager for loading and unloading.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class SceneObject;

enum class LoadSceneMode { Single, Additive };

class Scene final : public Object {
 public:
  ~Scene() override;
  std::string_view TypeName() const override { return "Scene"; }

  int buildIndex() const { return buildIndex_; }
  bool isLoaded() const { return loaded_; }
  size_t rootCount() const { return roots_.size(); }
  SceneObject& GetRoot(size_t index) const { return *roots_[index]; }
  std::vector<SceneObject*> GetRootObjects() const;

 private:
  friend class SceneManager;
  friend class ObjectManager;
  friend class SceneObject;
  Scene(std::string name, int buildIndex, bool holdsTemplates);

  int buildIndex_;
  bool loaded_ = false;
  bool holdsTemplates_;  // the template store is never loaded
  bool unloadQueued_ = false;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
