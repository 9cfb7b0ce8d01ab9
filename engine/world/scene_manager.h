#pragma once
// The scenes of one world: the build list of named scene builders, loading
// and unloading (single or additive, at the start of the next frame, or held
// by an asynchronous load), the active scene, and the two special scenes —
// the survivors' scene "DontDestroyOnLoad" (always loaded) and the template
// store (never loaded, so its objects are never active).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/core/object.h"
#include "engine/scene/scene.h"

namespace engine {

class World;

using SceneBuilder = std::function<void(Scene&)>;

// Progress of an asynchronous scene load or unload. Done at the start of a
// later frame; a load waits while allowSceneActivation is false.
struct AsyncOperation {
  bool isDone = false;
  float progress = 0;
  bool allowSceneActivation = true;
  Ref<Scene> scene;
  CallbackList<AsyncOperation&> completed;
};

class SceneManager {
 public:
  explicit SceneManager(World& world);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  int AddSceneToBuild(std::string name, SceneBuilder builder);
  int sceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }
  int BuildIndexOf(std::string_view name) const;
  // Loads take effect at the start of the next frame. Unknown names log an
  // error and answer false.
  bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                 LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene& scene);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
  // An empty scene made at run time, loaded at once.
  Scene& CreateScene(std::string name);
  Scene* GetActiveScene() const { return activeScene_; }
  bool SetActiveScene(Scene& scene);
  size_t sceneCount() const { return scenes_.size(); }  // not counting the survivors' scene
  Scene& GetSceneAt(size_t index) const;
  Scene* GetSceneByName(std::string_view name) const;
  Scene* GetSceneByBuildIndex(int buildIndex) const;
  Scene& survivorsScene() const { return *survivors_; }
  Scene& templateScene() const { return *templates_; }

  CallbackList<Scene&, LoadSceneMode> sceneLoaded;
  CallbackList<Scene&> sceneUnloaded;
  CallbackList<Scene*, Scene*> activeSceneChanged;

  // --- For the world's other parts --------------------------------------------
  // The scene new objects go to: the one being built, else the active one.
  Scene& Adopting() const;
  // Frame step 1: the requests made earlier take effect.
  void ProcessRequests();
  // Destroys every object of every scene (the world's teardown).
  void DestroyAll();

 private:
  struct BuildEntry {
    std::string name;
    SceneBuilder builder;
  };
  struct SceneRequest {
    bool load;
    int buildIndex;
    LoadSceneMode mode;
    Ref<Scene> target;  // for unloads
    std::shared_ptr<AsyncOperation> operation;
  };

  Scene& MakeScene(std::string name, int buildIndex, bool holdsTemplates);
  bool ProcessRequest(SceneRequest& request);
  void UnloadNow(Scene& scene);

  World& world_;
  std::vector<std::unique_ptr<Scene>> scenes_;  // loaded scenes, load order
  std::unique_ptr<Scene> survivors_;
  std::unique_ptr<Scene> templates_;
  Scene* activeScene_ = nullptr;
  Scene* building_ = nullptr;  // scene whose builder is running
  std::vector<BuildEntry> buildList_;
  std::vector<SceneRequest> requests_;
};

}  // namespace engine
