#pragma once
// Scene control: the SceneControls asset whose operations (load by name,
// next, previous, additive, restart) are wired to buttons and events, the
// registry of the scenes loaded so far (filled by each scene's SceneBuilder)
// and the scene-start, scene-restart and registration notifications.
//
// Every load through the asset's operations is delayed: it registers the
// asset as a loading task under "Loading" (0 of 1 done, so the loading
// display shows), raises onSceneLoad, waits `sceneLoadDelay` seconds of real
// time (time scale 0 does not hold it), then loads and withdraws the task.
// A new request replaces a pending one and withdraws its task.
//
// The registry and the notifications belong to the current world (a
// service); the statics are its facade.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/callback_list.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "framework/core/loading_task.h"

namespace Quillon::SceneUtility {

class SceneBuilder;

// A reference to a scene by name.
struct SceneField {
  std::string sceneAsset;  // the authoring tool's reference; not used at run time
  std::string sceneName;
  const std::string& SceneName() const { return sceneName; }
  operator const std::string&() const { return sceneName; }
};

class SceneControls : public engine::AssetOf<SceneControls>, public ITask {
 public:
  bool debug = false;
  float sceneLoadDelay = 0.5f;

  // --- Delayed loads ----------------------------------------------------------
  void LoadScene(const std::string& scene);
  void LoadSceneAdditive(const std::string& scene);
  void LoadNextScene();
  void LoadNextSceneAdditive();
  void LoadPreviousScene();
  void RestartScene();

  // --- At once ----------------------------------------------------------------
  void RemoveScene(const std::string& name);
  void Load(int buildIndex, engine::LoadSceneMode mode);
  void Load(const std::string& name, engine::LoadSceneMode mode);
  // LastSceneRestarted = false, then onSceneStart.
  void SceneStart();
  // Reloads the active scene, LastSceneRestarted = true, then onSceneRestart.
  void SceneRestart();

  // --- The registry -------------------------------------------------------------
  static void RegisterScene(SceneBuilder& builder);
  static void DeregisterScene(SceneBuilder& builder);
  // Loads the builder's companion scenes that no registered builder has.
  static void Load(SceneBuilder& builder);
  // Unloads every registered scene but the builder's and its companions'.
  static void Unload(SceneBuilder& builder);
  static bool IsLoaded(std::string_view name);
  static void LogScenes();
  static std::vector<SceneBuilder*> LoadedScenes();
  static std::vector<std::string> LoadedSceneNames();
  static bool LastSceneRestarted();
  static engine::CallbackList<>& onSceneLoad();
  static engine::CallbackList<>& onSceneStart();
  static engine::CallbackList<>& onSceneRestart();
  static engine::CallbackList<>& onSceneRegistered();
  // The pending delayed load, if any.
  static engine::RoutineRef loadRoutine();

  // --- The loading task ---------------------------------------------------------
  std::string TaskKey() const override { return std::string(TaskObserver::LOADING_GENERIC); }
  std::string TaskMessage() const override { return {}; }
  int TotalTasks() const override { return 1; }
  int CompletedTasks() const override { return 0; }

 private:
  enum class Action { Load, LoadAdditive, Restart };
  void DelayedLoad(Action action, std::string scene, int buildIndex);
  engine::Routine LoadAfterDelay(Action action, std::string scene, int buildIndex);
};

}  // namespace Quillon::SceneUtility
