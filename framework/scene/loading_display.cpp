/*
 * Drives the loading panel from the shared list of tasks. Show and Hide merely list and withdraw
 * this display as a task; the panel itself moves in CheckTasks, which runs at creation and on each
 * change the observer reports, through the base class's Show and Hide. The delayed hide runs on
 * the application manager, and Update copies progress and message to the widgets every frame.
 */
#include "framework/scene/loading_display.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/application_manager.h"

namespace Quillon::SceneUtility {

// The subscription, the pending hide and the listing count are left out: they belong to the
// original, and the copy starts with none.
LoadingDisplay::LoadingDisplay(const LoadingDisplay& other)
    : ComponentOf(other),
      totalTasks(other.totalTasks),
      completedTasks(other.completedTasks),
      key(other.key),
      hideDelay(other.hideDelay),
      displayText(other.displayText),
      displayBar(other.displayBar) {}

void LoadingDisplay::Awake() {
  tasksToken_ = TaskObserver::OnTasksUpdated().Subscribe([this] { CheckTasks(); });
  // Tasks may have been listed before this display subscribed, so the state is checked once by
  // hand.
  CheckTasks();
}

void LoadingDisplay::OnDestroy() {
  // Goes first, so that withdrawing the listings below cannot call CheckTasks and start a new hide
  // for a dying display.
  TaskObserver::OnTasksUpdated().Unsubscribe(tasksToken_);
  CancelHide();
  // The observer keeps plain pointers: leave before going.
  for (; listed_ > 0; --listed_) TaskObserver::DeregisterTask(*this);
  DisplayBehaviour::OnDestroy();
}

void LoadingDisplay::CancelHide() {
  if (!hideRoutine_.IsRunning()) return;
  if (ApplicationManager* host = ApplicationManager::Instance()) host->StopRoutine(hideRoutine_);
}

// The display can be destroyed during the wait, so after it only `self` is consulted, not `this`.
// The base class's Hide is named explicitly because the override would withdraw a task instead of
// hiding the panel.
engine::Routine LoadingDisplay::HideLater(engine::Ref<LoadingDisplay> self, float seconds) {
  co_await engine::WaitForSecondsRealtime(seconds);
  if (LoadingDisplay* display = self.get()) display->DisplayBehaviour::Hide();
}

void LoadingDisplay::CheckTasks() {
  // Each check drops the pending hide, so a task listed during the delay keeps the panel up. A
  // further check without tasks restarts the delay: with 0.5 s, a check 0.3 s after the first
  // hides at 0.8 s.
  CancelHide();
  if (TaskObserver::GetTaskCount(key) <= 0) {
    if (ApplicationManager* host = ApplicationManager::Instance())
      hideRoutine_ = host->StartRoutine(HideLater(engine::Ref<LoadingDisplay>(this), hideDelay));
  } else {
    DisplayBehaviour::Show();
  }
}

void LoadingDisplay::Show() {
  // Listings are counted: two calls to Show need two calls to Hide.
  ++listed_;
  TaskObserver::RegisterTask(*this);
}

void LoadingDisplay::Hide() {
  // A Hide without a matching Show must not withdraw anything.
  if (listed_ == 0) return;
  --listed_;
  TaskObserver::DeregisterTask(*this);
}

void LoadingDisplay::Update() {
  const bool loading = TaskObserver::GetTaskCount(key) != 0;
  if (engine::Slider* bar = displayBar.get()) {
    bar->SetValueWithoutNotify(TaskObserver::GetLoadedPercent(key));
    if (bar->gameObject().activeSelf() != loading) bar->gameObject().SetActive(loading);
  }
  if (engine::Text* text = displayText.get()) {
    message_ = TaskObserver::GetTaskMessage(key);
    // Text and active state are written only when they differ, which spares the widgets needless
    // changes each frame.
    if (text->text != message_) text->SetText(message_);
    if (text->gameObject().activeSelf() != loading) text->gameObject().SetActive(loading);
  }
}

}  // namespace Quillon::SceneUtility

using Quillon::SceneUtility::LoadingDisplay;
REFLECT_TYPE(LoadingDisplay, Quillon::DisplayBehaviour) {
  type.Property(
      "TotalTasks", [](const LoadingDisplay& d) { return d.totalTasks; }, &LoadingDisplay::SetTotalTasks);
  type.Property(
      "CompletedTasks", [](const LoadingDisplay& d) { return d.completedTasks; },
      &LoadingDisplay::SetCompletedTasks);
  type.Field("key", &LoadingDisplay::key);
  type.Field("hideDelay", &LoadingDisplay::hideDelay);
  type.Field("displayText", &LoadingDisplay::displayText);
  type.Field("displayBar", &LoadingDisplay::displayBar);
  type.Operation("Show", [](LoadingDisplay& d) { d.Show(); });
  type.Operation("Hide", [](LoadingDisplay& d) { d.Hide(); });
  type.Operation("CheckTasks", [](LoadingDisplay& d) { d.CheckTasks(); });
}
