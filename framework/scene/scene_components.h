#pragma once
// Small scene-aware components: reactions on the scene notifications
// (SceneEvents), an object kept only while one of some scenes is loaded
// (SceneFilter), a text that names the active scene (SceneText) and the
// development aid that loads scene i on digit key i (SceneQuickload).
#include <string>
#include <vector>

#include "engine/reflect/reaction_list.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/ui/text.h"
#include "framework/core/state_method.h"
#include "framework/scene/scene_controls.h"

namespace Quillon::SceneUtility {

class SceneEvents : public engine::ComponentOf<SceneEvents> {
 public:
  engine::ReactionList onSceneLoad;
  engine::ReactionList onSceneStart;
  engine::ReactionList onSceneRestart;

  SceneEvents() = default;
  SceneEvents(const SceneEvents& other)
      : ComponentOf(other),
        onSceneLoad(other.onSceneLoad),
        onSceneStart(other.onSceneStart),
        onSceneRestart(other.onSceneRestart) {}

  // Subscribes, then runs onSceneRestart when the last load was a restart,
  // else onSceneStart.
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::CallbackToken tokens_[3] = {0, 0, 0};
};

class SceneFilter : public engine::ComponentOf<SceneFilter> {
 public:
  StateMethod filterPassAction = StateMethod::Disable;
  std::vector<SceneField> filter;

  SceneFilter() = default;
  SceneFilter(const SceneFilter& other)
      : ComponentOf(other), filterPassAction(other.filterPassAction), filter(other.filter) {}

  // Whether any scene of `filter` is registered.
  bool Passes() const;
  void Check();

  void Awake() override;
  void Start() override { Check(); }
  void OnDestroy() override;

 private:
  engine::CallbackToken token_ = 0;
};

}  // namespace Quillon::SceneUtility

namespace Quillon::UI {

struct SceneTextConversion {
  std::string sceneName;
  std::string textValue;
};

class SceneText : public engine::ComponentOf<SceneText> {
 public:
  bool useSceneName = false;
  std::vector<SceneTextConversion> sceneTextConversions;
  engine::Ref<engine::Text> text;  // the text on the same object, fetched at creation

  SceneText() = default;
  SceneText(const SceneText& other)
      : ComponentOf(other),
        useSceneName(other.useSceneName),
        sceneTextConversions(other.sceneTextConversions) {}

  // After 0.25 s of game time: the active scene's name, or its conversion.
  void Refresh();

  void Awake() override;
  void OnEnable() override { Refresh(); }
  void OnDestroy() override;

 private:
  engine::Routine RefreshLater();
  engine::CallbackToken token_ = 0;
};

}  // namespace Quillon::UI

namespace Quillon::SceneUtility {

class SceneQuickload : public engine::ComponentOf<SceneQuickload> {
 public:
  // The digit keys 0 to 9.
  std::vector<int32_t> numberKeys;

  SceneQuickload();
  void Update() override;
};

}  // namespace Quillon::SceneUtility
