/*
 * Loads, restarts and unloads scenes, and keeps a registry per world of the scenes whose
 * SceneBuilder is alive. A delayed request lists the asset as a loading task, announces the load,
 * waits in real time and then uses the immediate methods, which load and announce the start or
 * restart. Builders register themselves on Awake and leave on destruction; in between they use the
 * registry to load missing companion scenes and unload the rest. SceneBuilder's methods are
 * defined here too, as they share the helpers for the current world.
 */
#include "framework/scene/scene_controls.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "framework/core/application_manager.h"
#include "framework/scene/scene_builder.h"

namespace Quillon::SceneUtility {
namespace {

// The scenes registered in a world, its notifications and its pending load.
struct SceneRegistry {
  // In order of registration. An entry reads as null once its builder is destroyed, so readers
  // must test it or call Prune first.
  std::vector<engine::Ref<SceneBuilder>> loadedScenes;
  // Kept after the notification, so that a SceneEvents created later can tell which reactions to
  // run.
  bool lastSceneRestarted = false;
  engine::CallbackList<> onSceneLoad, onSceneStart, onSceneRestart, onSceneRegistered;
  // There is one for the whole world, shared by all SceneControls assets, so a request through one
  // asset replaces the delayed load of another.
  engine::RoutineRef loadRoutine;
  engine::Ref<SceneControls> pendingTask;  // the asset whose delayed load registered a task
};

// Looked up through the current world at each call; nothing here is static.
SceneRegistry& Registry() { return engine::World::Current().Service<SceneRegistry>(); }
engine::SceneManager& Scenes() { return engine::World::Current().scenes(); }

int ActiveBuildIndex() {
  engine::Scene* active = Scenes().GetActiveScene();
  // Without an active scene the index is -1, so a request for the next scene then asks for index
  // 0.
  return active ? active->buildIndex() : -1;
}

// Builders destroyed without leaving (a torn-down scene) are dropped.
void Prune(SceneRegistry& registry) {
  std::erase_if(registry.loadedScenes, [](const engine::Ref<SceneBuilder>& b) { return !b; });
}

}  // namespace

// --- Delayed loads --------------------------------------------------------------

void SceneControls::LoadScene(const std::string& scene) { DelayedLoad(Action::Load, scene, -1); }
void SceneControls::LoadSceneAdditive(const std::string& scene) {
  DelayedLoad(Action::LoadAdditive, scene, -1);
}
// The target index is fixed at the time of the request, not after the delay: asked for while scene
// 2 is active, it is 3, even if another scene becomes active during the wait. No bound is checked
// here.
void SceneControls::LoadNextScene() { DelayedLoad(Action::Load, {}, ActiveBuildIndex() + 1); }
void SceneControls::LoadNextSceneAdditive() { DelayedLoad(Action::LoadAdditive, {}, ActiveBuildIndex() + 1); }
void SceneControls::LoadPreviousScene() { DelayedLoad(Action::Load, {}, ActiveBuildIndex() - 1); }
void SceneControls::RestartScene() { DelayedLoad(Action::Restart, {}, -1); }

// Puts a new request in place of the pending one: stops the old routine, withdraws the task it had
// listed, then starts the new routine on the application manager, which, unlike an asset, can run
// one.
void SceneControls::DelayedLoad(Action action, std::string scene, int buildIndex) {
  SceneRegistry& registry = Registry();
  ApplicationManager* host = ApplicationManager::Instance();
  if (registry.loadRoutine.IsRunning()) {
    host->StopRoutine(registry.loadRoutine);
  }
  // The stopped routine never reaches its own withdrawal, so it is done here. Otherwise the task
  // would stay listed and the loading count would not return to zero.
  if (SceneControls* pending = registry.pendingTask.get()) {
    // Cleared before the withdrawal, so that code called by the observer finds no pending task.
    registry.pendingTask = nullptr;
    TaskObserver::DeregisterTask(*pending);
  }
  registry.loadRoutine = host->StartRoutine(LoadAfterDelay(action, std::move(scene), buildIndex));
}

engine::Routine SceneControls::LoadAfterDelay(Action action, std::string scene, int buildIndex) {
  SceneRegistry& registry = Registry();
  registry.pendingTask = engine::Ref<SceneControls>(this);
  // Listed before the announcement and the wait, so that the load counts as a running task from
  // the start.
  TaskObserver::RegisterTask(*this);
  registry.onSceneLoad.Invoke();
  // Real time, so a game paused with time scale 0 still changes scene.
  co_await engine::WaitForSecondsRealtime(sceneLoadDelay);
  const engine::LoadSceneMode mode =
      action == Action::LoadAdditive ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single;
  // A restart uses neither name nor index. Otherwise the index decides when it is 0 or more or
  // when there is no name; a named request carries -1 and goes by name. A previous-scene request
  // from scene 0 also carries -1, but as its name is empty it is passed on as an index.
  if (action == Action::Restart) SceneRestart();
  else if (buildIndex >= 0 || scene.empty()) Load(buildIndex, mode);
  else Load(scene, mode);
  SceneRegistry& after = Registry();
  // The task is withdrawn only while it is still recorded as pending, so one that a newer request
  // has already withdrawn is not withdrawn a second time.
  if (after.pendingTask.get() == this) {
    after.pendingTask = nullptr;
    TaskObserver::DeregisterTask(*this);
  }
}

// --- At once --------------------------------------------------------------------

void SceneControls::RemoveScene(const std::string& name) { Scenes().UnloadSceneAsync(name); }

void SceneControls::Load(int buildIndex, engine::LoadSceneMode mode) {
  Scenes().LoadScene(buildIndex, mode);
  // Additive loads announce a scene start as well.
  SceneStart();
}

void SceneControls::Load(const std::string& name, engine::LoadSceneMode mode) {
  Scenes().LoadScene(name, mode);
  SceneStart();
}

void SceneControls::SceneStart() {
  SceneRegistry& registry = Registry();
  // Set before the callbacks run, so that a listener asking LastSceneRestarted gets the answer for
  // this load. SceneRestart keeps the same order.
  registry.lastSceneRestarted = false;
  registry.onSceneStart.Invoke();
}

void SceneControls::SceneRestart() {
  Scenes().LoadScene(ActiveBuildIndex(), engine::LoadSceneMode::Single);
  SceneRegistry& registry = Registry();
  registry.lastSceneRestarted = true;
  registry.onSceneRestart.Invoke();
}

// --- The registry ---------------------------------------------------------------

void SceneControls::RegisterScene(SceneBuilder& builder) {
  SceneRegistry& registry = Registry();
  registry.loadedScenes.emplace_back(&builder);
  // Raised after the list has changed, because listeners such as SceneFilter query it at once.
  registry.onSceneRegistered.Invoke();
}

void SceneControls::DeregisterScene(SceneBuilder& builder) {
  SceneRegistry& registry = Registry();
  auto it = std::find_if(registry.loadedScenes.begin(), registry.loadedScenes.end(),
                         [&](const engine::Ref<SceneBuilder>& b) { return b.get() == &builder; });
  // The builder may be missing, since Unload takes entries out before their scenes are destroyed.
  // The notification below is raised even then, which is how filters learn of those scenes.
  if (it != registry.loadedScenes.end()) registry.loadedScenes.erase(it);
  registry.onSceneRegistered.Invoke();
}

void SceneControls::Load(SceneBuilder& builder) {
  // Companions already registered are skipped so as not to load them twice. The test goes by
  // registered builders, not by the scene manager's own list.
  for (const SceneField& scene : builder.additiveScenes)
    if (!IsLoaded(scene.sceneName)) Scenes().LoadScene(scene.sceneName, engine::LoadSceneMode::Additive);
}

// Unloads each registered scene except the builder's own and its companions. With A, B and C
// registered and B as companion of A, calling this for A unloads C alone.
void SceneControls::Unload(SceneBuilder& builder) {
  SceneRegistry& registry = Registry();
  // Needed before the filtering below, which dereferences every entry.
  Prune(registry);
  auto companion = [&](const std::string& name) {
    return std::any_of(builder.additiveScenes.begin(), builder.additiveScenes.end(),
                       [&](const SceneField& s) { return s.sceneName == name; });
  };
  std::vector<std::string> unload;
  // Entries leave the registry at once, though the unloading is asynchronous, so IsLoaded already
  // answers false for these scenes. The names are collected and unloaded after the loop because a
  // builder destroyed meanwhile would call DeregisterScene and change the list being walked.
  std::erase_if(registry.loadedScenes, [&](const engine::Ref<SceneBuilder>& b) {
    SceneBuilder* other = b.get();
    if (other == &builder || companion(other->sceneName)) return false;
    unload.push_back(other->sceneName);
    return true;
  });
  for (const std::string& name : unload) Scenes().UnloadSceneAsync(name);
}

bool SceneControls::IsLoaded(std::string_view name) {
  for (const auto& builder : Registry().loadedScenes)
    if (SceneBuilder* b = builder.get(); b && b->sceneName == name) return true;
  return false;
}

void SceneControls::LogScenes() {
  std::string text = "Loaded Scenes:\n";
  for (const std::string& name : LoadedSceneNames()) text += name + "\n";
  engine::Log::Info(text);
}

// The pointers are valid only as long as the builders live, so callers should not keep them across
// a scene change.
std::vector<SceneBuilder*> SceneControls::LoadedScenes() {
  std::vector<SceneBuilder*> scenes;
  for (const auto& builder : Registry().loadedScenes)
    if (SceneBuilder* b = builder.get()) scenes.push_back(b);
  return scenes;
}

std::vector<std::string> SceneControls::LoadedSceneNames() {
  std::vector<std::string> names;
  for (SceneBuilder* builder : LoadedScenes()) names.push_back(builder->sceneName);
  return names;
}

bool SceneControls::LastSceneRestarted() { return Registry().lastSceneRestarted; }
// The lists belong to the current world, so a token has to be returned while the same world is
// current.
engine::CallbackList<>& SceneControls::onSceneLoad() { return Registry().onSceneLoad; }
engine::CallbackList<>& SceneControls::onSceneStart() { return Registry().onSceneStart; }
engine::CallbackList<>& SceneControls::onSceneRestart() { return Registry().onSceneRestart; }
engine::CallbackList<>& SceneControls::onSceneRegistered() { return Registry().onSceneRegistered; }
engine::RoutineRef SceneControls::loadRoutine() { return Registry().loadRoutine; }

// --- SceneBuilder ---------------------------------------------------------------

void SceneBuilder::Awake() {
  // Registration precedes the work of this moment, so a builder that names its own scene among the
  // companions does not load it again.
  SceneControls::RegisterScene(*this);
  if (dontDestroyOnLoad)
    if (engine::Scene* scene = Scenes().GetSceneByName(sceneName)) {
      // The roots are collected first, because keeping one may take it out of the scene and shift
      // the indexes of the others.
      std::vector<engine::SceneObject*> roots;
      for (size_t i = 0; i < scene->rootCount(); ++i) roots.push_back(&scene->GetRoot(i));
      for (engine::SceneObject* root : roots) engine::World::Current().objects().DontDestroyOnLoad(*root);
    }
  Run(InitializeMethod::Create);
}

void SceneBuilder::Start() { Run(InitializeMethod::Start); }
void SceneBuilder::OnEnable() { Run(InitializeMethod::Enable); }
void SceneBuilder::OnDestroy() { SceneControls::DeregisterScene(*this); }

// Called for creation, start and enabling, so a method set to None never matches. When both
// methods name the same moment, the unneeded scenes are unloaded before the missing companions are
// loaded.
void SceneBuilder::Run(InitializeMethod moment) {
  if (unloadMethod == moment) SceneControls::Unload(*this);
  if (loadMethod == moment) SceneControls::Load(*this);
}

// The registry entry stays until the scene's destruction reaches OnDestroy.
void SceneBuilder::Unload() { Scenes().UnloadSceneAsync(sceneName); }

void SceneBuilder::AddNewScene(const std::string& scene) {
  // Recording the scene as a companion makes a later SceneControls::Unload for this builder spare
  // it. The asset part of the field stays empty, as loading goes by name.
  additiveScenes.push_back(SceneField{{}, scene});
  Scenes().LoadScene(scene, engine::LoadSceneMode::Additive);
}

}  // namespace Quillon::SceneUtility

using Quillon::SceneUtility::SceneBuilder;
using Quillon::SceneUtility::SceneControls;
using Quillon::SceneUtility::SceneField;
REFLECT_RECORD(SceneField) {
  type.Field("sceneAsset", &SceneField::sceneAsset);
  type.Field("sceneName", &SceneField::sceneName);
}
// Two of the operations restart the scene: RestartScene goes through the delay and the loading
// task, SceneRestart reloads at once. SceneStart loads nothing; it clears the restart flag and
// announces a start.
REFLECT_TYPE(SceneControls, engine::Asset) {
  type.Field("debug", &SceneControls::debug);
  type.Field("sceneLoadDelay", &SceneControls::sceneLoadDelay);
  type.Operation("LoadScene", [](SceneControls& c, const std::string& s) { c.LoadScene(s); });
  type.Operation("LoadSceneAdditive", [](SceneControls& c, const std::string& s) { c.LoadSceneAdditive(s); });
  type.Operation("LoadNextScene", [](SceneControls& c) { c.LoadNextScene(); });
  type.Operation("LoadNextSceneAdditive", [](SceneControls& c) { c.LoadNextSceneAdditive(); });
  type.Operation("LoadPreviousScene", [](SceneControls& c) { c.LoadPreviousScene(); });
  type.Operation("RestartScene", [](SceneControls& c) { c.RestartScene(); });
  type.Operation("RemoveScene", [](SceneControls& c, const std::string& s) { c.RemoveScene(s); });
  type.Operation("SceneStart", [](SceneControls& c) { c.SceneStart(); });
  type.Operation("SceneRestart", [](SceneControls& c) { c.SceneRestart(); });
  type.Operation("LogScenes", [](SceneControls&) { SceneControls::LogScenes(); });
}
REFLECT_TYPE(SceneBuilder, engine::Component) {
  type.Field("sceneName", &SceneBuilder::sceneName);
  type.Field("unloadMethod", &SceneBuilder::unloadMethod);
  type.Field("loadMethod", &SceneBuilder::loadMethod);
  type.Field("dontDestroyOnLoad", &SceneBuilder::dontDestroyOnLoad);
  type.Field("additiveScenes", &SceneBuilder::additiveScenes);
  type.Operation("Load", [](SceneBuilder& b) { b.Load(); });
  type.Operation("Unload", [](SceneBuilder& b) { b.Unload(); });
  type.Operation("AddNewScene", [](SceneBuilder& b, const std::string& s) { b.AddNewScene(s); });
}
