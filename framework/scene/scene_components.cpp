/*
 * Connects scene objects to the notifications and the registry of SceneControls, and to the active
 * scene. The components that listen subscribe in Awake and unsubscribe in OnDestroy, so they keep
 * hearing notifications while disabled. SceneQuickload subscribes to nothing; it polls the keys
 * and loads through the scene manager directly, without the delay or the notifications of
 * SceneControls.
 */
#include "framework/scene/scene_components.h"

#include <algorithm>

#include "engine/input/keys.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace Quillon::SceneUtility {

// --- SceneEvents ------------------------------------------------------------------

void SceneEvents::Awake() {
  // The callbacks capture `this`, so each token must be handed back to the same list in OnDestroy.
  tokens_[0] = SceneControls::onSceneLoad().Subscribe([this] { onSceneLoad.Invoke(); });
  tokens_[1] = SceneControls::onSceneStart().Subscribe([this] { onSceneStart.Invoke(); });
  tokens_[2] = SceneControls::onSceneRestart().Subscribe([this] { onSceneRestart.Invoke(); });
  // This runs whenever the component is created, so an object spawned in the middle of a scene
  // also gets its start or restart reactions.
  if (SceneControls::LastSceneRestarted()) onSceneRestart.Invoke();
  else onSceneStart.Invoke();
}

void SceneEvents::OnDestroy() {
  SceneControls::onSceneLoad().Unsubscribe(tokens_[0]);
  SceneControls::onSceneStart().Unsubscribe(tokens_[1]);
  SceneControls::onSceneRestart().Unsubscribe(tokens_[2]);
}

// --- SceneFilter ------------------------------------------------------------------

void SceneFilter::Awake() {
  // The notification is raised when a scene registers and also when one leaves, so both can change
  // the result.
  token_ = SceneControls::onSceneRegistered().Subscribe([this] { Check(); });
}

void SceneFilter::OnDestroy() { SceneControls::onSceneRegistered().Unsubscribe(token_); }

bool SceneFilter::Passes() const {
  // An empty `filter` never passes. A scene counts once its SceneBuilder is registered under that
  // name.
  return std::any_of(filter.begin(), filter.end(),
                     [](const SceneField& scene) { return SceneControls::IsLoaded(scene.sceneName); });
}

// Disabling the object does not end the subscription, so a later registration can still make it
// active again.
void SceneFilter::Check() { ApplyStateMethod(filterPassAction, gameObject(), Passes()); }

// --- SceneQuickload ---------------------------------------------------------------

SceneQuickload::SceneQuickload()
    : numberKeys{engine::Key::Alpha0, engine::Key::Alpha1, engine::Key::Alpha2, engine::Key::Alpha3,
                 engine::Key::Alpha4, engine::Key::Alpha5, engine::Key::Alpha6, engine::Key::Alpha7,
                 engine::Key::Alpha8, engine::Key::Alpha9} {}

void SceneQuickload::Update() {
  engine::World& world = engine::World::Current();
  // Bounded by both lists: with three scenes in the build settings only the first three keys are
  // polled, for scenes 0, 1 and 2.
  const int count =
      std::min<int>(world.scenes().sceneCountInBuildSettings(), static_cast<int>(numberKeys.size()));
  for (int i = 0; i < count; ++i)
    if (world.input().GetKeyDown(numberKeys[static_cast<size_t>(i)])) {
      world.scenes().LoadScene(i, engine::LoadSceneMode::Single);
      // At most one load per frame; of several keys pressed together the lowest index wins.
      return;
    }
}

}  // namespace Quillon::SceneUtility

namespace Quillon::UI {

void SceneText::Awake() {
  text = engine::Ref<engine::Text>(GetComponent<engine::Text>());
  token_ = SceneUtility::SceneControls::onSceneStart().Subscribe([this] { Refresh(); });
}

void SceneText::OnDestroy() { SceneUtility::SceneControls::onSceneStart().Unsubscribe(token_); }

void SceneText::Refresh() {
  // No routine is started on an inactive object; OnEnable refreshes the text once the object is
  // active.
  if (gameObject().activeInHierarchy()) StartRoutine(RefreshLater());
}

engine::Routine SceneText::RefreshLater() {
  co_await engine::WaitForSeconds(0.25f);
  // Text and active scene are looked up after the wait, because either may have changed or gone
  // meanwhile.
  engine::Text* target = text.get();
  engine::Scene* active = engine::World::Current().scenes().GetActiveScene();
  if (!target || !active) co_return;
  if (useSceneName) {
    target->SetText(active->GetName());
    co_return;
  }
  // The loop does not stop at a match, so the last of several conversions for the same scene
  // stays. Without a match the text keeps what it had.
  for (const SceneTextConversion& conversion : sceneTextConversions)
    if (conversion.sceneName == active->GetName()) target->SetText(conversion.textValue);
}

}  // namespace Quillon::UI

using Quillon::SceneUtility::SceneEvents;
using Quillon::SceneUtility::SceneFilter;
using Quillon::SceneUtility::SceneQuickload;
using Quillon::UI::SceneText;
using Quillon::UI::SceneTextConversion;
REFLECT_TYPE(SceneEvents, engine::Component) {
  type.Field("onSceneLoad", &SceneEvents::onSceneLoad);
  type.Field("onSceneStart", &SceneEvents::onSceneStart);
  type.Field("onSceneRestart", &SceneEvents::onSceneRestart);
}
REFLECT_TYPE(SceneFilter, engine::Component) {
  type.Field("filterPassAction", &SceneFilter::filterPassAction);
  type.Field("filter", &SceneFilter::filter);
  type.Operation("Check", [](SceneFilter& f) { f.Check(); });
}
REFLECT_RECORD(SceneTextConversion) {
  type.Field("sceneName", &SceneTextConversion::sceneName);
  type.Field("textValue", &SceneTextConversion::textValue);
}
// `text` is not registered, since Awake fetches it from the same object.
REFLECT_TYPE(SceneText, engine::Component) {
  type.Field("useSceneName", &SceneText::useSceneName);
  type.Field("sceneTextConversions", &SceneText::sceneTextConversions);
  type.Operation("Refresh", [](SceneText& t) { t.Refresh(); });
}
REFLECT_TYPE(SceneQuickload, engine::Component) { type.Field("numberKeys", &SceneQuickload::numberKeys); }
