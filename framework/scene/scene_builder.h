#pragma once
// The component placed once in every scene: it registers its scene with
// SceneControls when created (and leaves when destroyed), optionally keeps
// the scene's objects across later loads, and loads the companion scenes it
// needs and unloads the others at the moment its methods choose.
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "framework/core/initializer.h"
#include "framework/scene/scene_controls.h"

namespace Quillon::SceneUtility {

class SceneBuilder : public engine::ComponentOf<SceneBuilder> {
 public:
  std::string sceneName;
  InitializeMethod unloadMethod = InitializeMethod::None;
  InitializeMethod loadMethod = InitializeMethod::Create;
  bool dontDestroyOnLoad = false;
  std::vector<SceneField> additiveScenes;

  const std::string& SceneName() const { return sceneName; }
  const std::vector<SceneField>& AdditiveScenes() const { return additiveScenes; }

  void Load() { SceneControls::Load(*this); }
  // Unloads its own scene.
  void Unload();
  // Adds a companion scene and loads it in addition at once.
  void AddNewScene(const std::string& scene);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Run(InitializeMethod moment);
};

}  // namespace Quillon::SceneUtility
