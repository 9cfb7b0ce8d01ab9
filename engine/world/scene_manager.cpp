/*
 * Keeps the world's scenes, decides which one is active and adopts new objects, and loads and
 * unloads them from a queue of requests. The load and unload calls check their arguments and
 * append a request; ProcessRequests later carries them out in order, so scenes do not vanish under
 * the code that asked. A load runs the scene's builder with building_ set, wakes the finished
 * objects, and then reports through the events and the AsyncOperation. The survivors' and template
 * scenes are held outside scenes_, which keeps them out of lookups and unloading.
 */
#include "engine/world/scene_manager.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/world/world.h"

namespace engine {

SceneManager::SceneManager(World& world)
    : world_(world),
      survivors_(new Scene("DontDestroyOnLoad", -1, false)),
      templates_(new Scene("Templates", -1, true)) {
  survivors_->loaded_ = true;
  // An empty scene is there from the start, so that objects can be created before any load. It
  // becomes active by plain assignment, without an activeSceneChanged event.
  Scene& first = MakeScene("Untitled", -1, false);
  first.loaded_ = true;
  activeScene_ = &first;
}

SceneManager::~SceneManager() = default;

Scene& SceneManager::MakeScene(std::string name, int buildIndex, bool holdsTemplates) {
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), buildIndex, holdsTemplates)));
  return *scenes_.back();
}

// Objects created by a builder belong to the scene being built, although another one may still be
// active. The survivors' scene is the last resort for moments without an active scene, such as an
// OnDestroy during a Single load.
Scene& SceneManager::Adopting() const {
  if (building_) return *building_;
  if (activeScene_) return *activeScene_;
  return *survivors_;
}

// Objects go before the scenes that own them, because their callbacks may still use the scene. No
// sceneUnloaded is raised, and operations of dropped requests do not complete.
void SceneManager::DestroyAll() {
  ObjectManager& objects = world_.objects();
  for (auto& scene : scenes_) objects.DestroyAllIn(*scene);
  objects.DestroyAllIn(*survivors_);
  objects.DestroyAllIn(*templates_);
  scenes_.clear();
  activeScene_ = nullptr;
  requests_.clear();
}

int SceneManager::AddSceneToBuild(std::string name, SceneBuilder builder) {
  // A known name keeps its index and gets the new builder, so indices handed out earlier stay
  // valid. A new name in a list of three gets index 3.
  if (int existing = BuildIndexOf(name); existing >= 0) {
    buildList_[static_cast<size_t>(existing)].builder = std::move(builder);
    return existing;
  }
  buildList_.push_back({std::move(name), std::move(builder)});
  return static_cast<int>(buildList_.size()) - 1;
}

int SceneManager::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == name) return static_cast<int>(i);
  return -1;
}

// True means that the load was queued, not that it has happened: the scene appears when
// ProcessRequests gets to it.
bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  return LoadSceneAsync(name, mode) != nullptr;
}

bool SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  return LoadSceneAsync(buildIndex, mode) != nullptr;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error("Scene '" + std::string(name) +
               "' couldn't be loaded because it has not been added to the build settings");
    return nullptr;
  }
  return LoadSceneAsync(index, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it is not in the build settings");
    return nullptr;
  }
  auto operation = std::make_shared<AsyncOperation>();
  requests_.push_back({true, buildIndex, mode, {}, operation});
  return operation;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene& scene) {
  if (!scene.loaded_ || scene.unloadQueued_) return nullptr;
  // Counts the loaded scenes not yet due to go, this one included. With two loaded, the first
  // unload sees 2 and is queued; a second one in the same frame sees 1 and is refused, so one
  // scene is left.
  size_t remaining = 0;
  for (auto& s : scenes_)
    if (s->loaded_ && !s->unloadQueued_) ++remaining;
  if (remaining <= 1) {
    Log::Error("Unloading the last loaded scene '" + scene.GetName() + "' is not supported");
    return nullptr;
  }
  scene.unloadQueued_ = true;
  auto operation = std::make_shared<AsyncOperation>();
  // The target is held by Ref because an earlier request, such as a Single load, may free the
  // scene before this one is reached.
  requests_.push_back({false, scene.buildIndex_, LoadSceneMode::Additive, Ref<Scene>(&scene), operation});
  return operation;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  Scene* scene = GetSceneByName(name);
  if (!scene) {
    Log::Error("Scene '" + std::string(name) + "' couldn't be unloaded because it is not loaded");
    return nullptr;
  }
  return UnloadSceneAsync(*scene);
}

// Works on a swapped-out list, so that callbacks can make new requests without disturbing the
// loop. With A, B and C queued and B held, A is processed, B and C stay, and a request D made by
// A's callbacks goes behind them: B, C, D.
void SceneManager::ProcessRequests() {
  if (requests_.empty()) return;
  std::vector<SceneRequest> requests;
  requests.swap(requests_);
  size_t i = 0;
  for (; i < requests.size(); ++i) {
    SceneRequest& r = requests[i];
    if (r.load && r.operation && !r.operation->allowSceneActivation) {
      r.operation->progress = 0.9f;  // held: this and later requests wait
      break;
    }
    ProcessRequest(r);
  }
  // Requests made while processing go after the ones still held.
  requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(i));
  for (auto& later : requests_) requests.push_back(std::move(later));
  requests_ = std::move(requests);
}

bool SceneManager::ProcessRequest(SceneRequest& request) {
  // Fills in the result before raising completed, so handlers see the final state. A failed load
  // also ends as done, with a null scene, and nobody waits on it forever.
  auto finish = [&](Scene* scene) {
    if (!request.operation) return;
    request.operation->isDone = true;
    request.operation->progress = 1;
    request.operation->scene = Ref<Scene>(scene);
    request.operation->completed.Invoke(*request.operation);
  };
  if (!request.load) {
    // Null if the scene went earlier; the operation is finished all the same.
    Scene* scene = request.target.get();
    if (scene) UnloadNow(*scene);
    finish(nullptr);
    return scene != nullptr;
  }

  const BuildEntry& entry = buildList_[static_cast<size_t>(request.buildIndex)];
  // The old scenes go before the new one is made, as the loop empties the whole list. Survivors
  // and templates are not in it and stay.
  if (request.mode == LoadSceneMode::Single) {
    // No scene is active while the old ones go, so that their unloading
    // raises no active-scene changes of its own.
    activeScene_ = nullptr;
    while (!scenes_.empty()) UnloadNow(*scenes_.back());
  }
  Scene& scene = MakeScene(entry.name, request.buildIndex, false);
  // Kept and put back afterwards, so that building_ is right again for a build that may be running
  // around this one.
  Scene* outerBuilding = building_;
  building_ = &scene;
  bool built = true;
  try {
    if (entry.builder) entry.builder(scene);
  } catch (const std::exception& e) {
    Log::Error("Scene '" + entry.name + "' failed to load: " + e.what());
    built = false;
  }
  building_ = outerBuilding;
  if (!built) {
    // Nothing half-loaded stays: the partial scene is dropped unseen.
    UnloadNow(scene);
    // After a Single load nothing else is left, so an empty scene takes over. A failed Additive
    // load normally still has its active scene and skips this.
    if (!activeScene_) activeScene_ = &CreateScene("Untitled");
    finish(nullptr);
    return false;
  }
  // Objects wake once the whole scene exists, so Awake can find its peers.
  Lifecycle& lifecycle = world_.lifecycle();
  // Set before anything wakes: searches skip unloaded scenes, and SetActiveScene refuses them.
  scene.loaded_ = true;
  for (size_t k = 0; k < scene.roots_.size(); ++k)
    if (scene.roots_[k]->ComputeActiveInHierarchy()) lifecycle.MarkActive(*scene.roots_[k]);
  // The state is asked again because a callback of an earlier root may have deactivated this one.
  // Both loops go by index, as callbacks can add roots.
  for (size_t k = 0; k < scene.roots_.size(); ++k)
    if (scene.roots_[k]->activeInHierarchy()) lifecycle.NotifyActivated(*scene.roots_[k]);
  // Comes after waking, so Awake and OnEnable run before the switch, while sceneLoaded handlers
  // already see the new active scene.
  if (request.mode == LoadSceneMode::Single || !activeScene_) SetActiveScene(scene);
  sceneLoaded.Invoke(scene, request.mode);
  finish(&scene);
  return true;
}

// Destroys the objects, picks another active scene if needed, raises the event and frees the
// scene, in that order. The reference passed in is dead afterwards.
void SceneManager::UnloadNow(Scene& scene) {
  const bool wasLoaded = scene.loaded_;
  world_.objects().DestroyAllIn(scene);
  scene.loaded_ = false;
  if (activeScene_ == &scene) {
    activeScene_ = nullptr;
    // The first other loaded scene takes over. The loop ends right after the switch, since a
    // handler of activeSceneChanged may change scenes_ and invalidate the iterator.
    for (auto& s : scenes_)
      if (s.get() != &scene && s->loaded_) {
        SetActiveScene(*s);
        break;
      }
  }
  // Raised while the scene still exists, so handlers can read it. A scene whose build failed was
  // not loaded and goes without an event.
  if (wasLoaded) sceneUnloaded.Invoke(scene);
  // Looked up after the event, because handlers may have added scenes and moved the list's
  // storage.
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  if (it != scenes_.end()) scenes_.erase(it);
}

// The scene is empty, counts as loaded at once and does not become active. Its build index -1
// marks it as not coming from the build list.
Scene& SceneManager::CreateScene(std::string name) {
  Scene& scene = MakeScene(std::move(name), -1, false);
  scene.loaded_ = true;
  return scene;
}

bool SceneManager::SetActiveScene(Scene& scene) {
  // The special scenes can hold objects but do not become active, as new objects would then be
  // adopted by them.
  if (!scene.loaded_ || scene.holdsTemplates_ || &scene == survivors_.get()) return false;
  Scene* previous = activeScene_;
  // Choosing the active scene again succeeds without an event.
  if (previous == &scene) return true;
  activeScene_ = &scene;
  activeSceneChanged.Invoke(previous, &scene);
  return true;
}

Scene& SceneManager::GetSceneAt(size_t index) const {
  if (index >= scenes_.size()) throw std::out_of_range("scene index out of range");
  return *scenes_[index];
}

// Answers the first scene of that name; it may be one that is still being built.
Scene* SceneManager::GetSceneByName(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->GetName() == name) return s.get();
  return nullptr;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) const {
  // Scenes made at run time share the index -1, so a negative index matches none of them.
  for (auto& s : scenes_)
    if (s->buildIndex_ == buildIndex && buildIndex >= 0) return s.get();
  return nullptr;
}

}  // namespace engine
