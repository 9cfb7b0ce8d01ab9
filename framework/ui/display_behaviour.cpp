/*
 * Runs the show and hide sequence of a panel. Show and Hide record the call, switch the canvas
 * group's interactability and stop pending steps; then they act at once or start a routine that
 * acts, waits and takes the next step. ShowNow and HideNow do the immediate part, and
 * DrivenAnimator decides for all of them whether an animator takes part.
 */
#include "framework/ui/display_behaviour.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/app_routines.h"

namespace Quillon {

// Copies the settings but not the routines or the private flags, so a copy starts with nothing
// pending and its own Start logic. A new setting has to be added here as well, or copies fall back
// to its default.
DisplayBehaviour::DisplayBehaviour(const DisplayBehaviour& other)
    : engine::ComponentOf<DisplayBehaviour, CacheBehaviour>(other),
      showWithAnimation(other.showWithAnimation),
      expectTemporaryAnimator(other.expectTemporaryAnimator),
      showWithTriggers(other.showWithTriggers),
      realtimeWaits(other.realtimeWaits),
      hideOnAwake(other.hideOnAwake),
      autoHide(other.autoHide),
      showDuration(other.showDuration),
      autoDeactivate(other.autoDeactivate),
      deactivateDelay(other.deactivateDelay),
      canvasGroup(other.canvasGroup) {}

void DisplayBehaviour::Start() {
  // A Show or Hide asked for before the first frame wins over hideOnAwake
  // (a panel authored inactive and shown would otherwise hide itself again).
  if (!called_) gameObject().SetActive(!hideOnAwake);
  Group();
}

// The timed steps run on the application manager and do not end with the panel's object, so they
// are stopped here.
void DisplayBehaviour::OnDestroy() { StopPending(); }

// The flag limits the lookup to one attempt even when no group is found. A group assigned
// beforehand is kept.
engine::CanvasGroup* DisplayBehaviour::Group() {
  if (!groupFetched_) {
    groupFetched_ = true;
    if (!canvasGroup) canvasGroup = GetComponent<engine::CanvasGroup>();
  }
  return canvasGroup.get();
}

engine::Animator* DisplayBehaviour::Anim() { return GetCachedComponent<engine::Animator>(); }

// With showWithAnimation off this returns null, which also turns SetShowing and the bool
// operations below into no-ops.
engine::Animator* DisplayBehaviour::DrivenAnimator() {
  if (!showWithAnimation) return nullptr;
  return Anim();
}

void DisplayBehaviour::StopPending() {
  StopOnApplication(autoHideRoutine);
  StopOnApplication(autoDeactivateRoutine);
}

void DisplayBehaviour::Show() {
  called_ = true;
  if (engine::CanvasGroup* group = Group()) group->interactable = true;
  // Without this, an earlier Hide would still take effect: with a delay of 0.5, Hide at 0 and Show
  // at 0.2 would leave the panel deactivated at 0.5.
  StopPending();
  if (!autoHide) ShowNow();
  else autoHideRoutine = StartOnApplication(ShowThenHide(engine::Ref<DisplayBehaviour>(this)));
}

void DisplayBehaviour::ShowNow() {
  // The object is activated before its animator is driven.
  gameObject().SetActive(true);
  if (engine::Animator* animator = DrivenAnimator()) {
    // The animator may have been disabled since it was last used; it is enabled before the
    // parameter is set.
    if (expectTemporaryAnimator) animator->SetEnabled(true);
    if (showWithTriggers) animator->SetTrigger(SHOW_ID);
    else animator->SetBool(SHOWING_ID, true);
  }
  if (debug) engine::Log::Info("Showing - " + gameObject().GetName());
}

// With showDuration 2, autoDeactivate on and deactivateDelay 0.5, a Show at 0 leads to Hide at 2
// and to deactivation at 2.5.
engine::Routine DisplayBehaviour::ShowThenHide(engine::Ref<DisplayBehaviour> self) {
  ShowNow();
  if (realtimeWaits) co_await engine::WaitForSecondsRealtime{showDuration};
  else co_await engine::WaitForSeconds{showDuration};
  // The panel may have been destroyed during the wait, so this test comes before any member is
  // touched.
  if (!self) co_return;
  // Cleared first because Hide calls StopPending, which would otherwise stop the very routine that
  // is running.
  autoHideRoutine = {};
  Hide();
}

void DisplayBehaviour::Hide() {
  called_ = true;
  // Input is refused from the start of the hide, while the animation may still be playing.
  if (engine::CanvasGroup* group = Group()) group->interactable = false;
  StopPending();
  if (!autoDeactivate) HideNow();
  else autoDeactivateRoutine = StartOnApplication(HideThenDeactivate(engine::Ref<DisplayBehaviour>(this)));
}

// Unlike ShowNow this leaves the object's active state alone; deactivating is left to
// HideThenDeactivate.
void DisplayBehaviour::HideNow() {
  if (engine::Animator* animator = DrivenAnimator()) {
    if (expectTemporaryAnimator) animator->SetEnabled(true);
    if (showWithTriggers) animator->SetTrigger(HIDE_ID);
    else animator->SetBool(SHOWING_ID, false);
  }
  if (debug) engine::Log::Info("Hiding - " + gameObject().GetName());
}

engine::Routine DisplayBehaviour::HideThenDeactivate(engine::Ref<DisplayBehaviour> self) {
  HideNow();
  if (realtimeWaits) co_await engine::WaitForSecondsRealtime{deactivateDelay};
  else co_await engine::WaitForSeconds{deactivateDelay};
  if (!self) co_return;
  autoDeactivateRoutine = {};
  gameObject().SetActive(false);
}

// The routine's reference is not kept, so StopPending does not reach it: a Hide during the wait
// does not cancel the later Show, and several calls each lead to one.
void DisplayBehaviour::ShowAfterSeconds(float seconds) {
  StartOnApplication(ShowLater(engine::Ref<DisplayBehaviour>(this), seconds));
}

engine::Routine DisplayBehaviour::ShowLater(engine::Ref<DisplayBehaviour> self, float seconds) {
  if (realtimeWaits) co_await engine::WaitForSecondsRealtime{seconds};
  else co_await engine::WaitForSeconds{seconds};
  if (DisplayBehaviour* panel = self.get()) panel->Show();
}

// Bypasses Hide: the canvas group, the animator and any pending steps are left as they are.
void DisplayBehaviour::HideIfActive() {
  if (gameObject().activeInHierarchy()) gameObject().SetActive(false);
}

// Sets the animator's bool alone, without activating the object or starting a timed step.
void DisplayBehaviour::SetShowing(bool show) {
  if (engine::Animator* animator = DrivenAnimator()) animator->SetBool(SHOWING_ID, show);
}

void DisplayBehaviour::SetNotShowing(bool notShowing) { SetShowing(!notShowing); }

void DisplayBehaviour::SetBoolTrue(const std::string& key) {
  if (engine::Animator* animator = DrivenAnimator()) animator->SetBool(key, true);
}

void DisplayBehaviour::SetBoolFalse(const std::string& key) {
  if (engine::Animator* animator = DrivenAnimator()) animator->SetBool(key, false);
}

void DisplayBehaviour::ToggleBool(const std::string& key) {
  if (engine::Animator* animator = DrivenAnimator()) animator->SetBool(key, !animator->GetBool(key));
}

}  // namespace Quillon

using Quillon::DisplayBehaviour;
// The routine references are run-time state and are not registered as fields. Show and Hide are
// virtual, so calling them through these operations reaches a subclass's override.
REFLECT_TYPE(DisplayBehaviour, Quillon::CacheBehaviour) {
  type.Field("showWithAnimation", &DisplayBehaviour::showWithAnimation);
  type.Field("expectTemporaryAnimator", &DisplayBehaviour::expectTemporaryAnimator);
  type.Field("showWithTriggers", &DisplayBehaviour::showWithTriggers);
  type.Field("realtimeWaits", &DisplayBehaviour::realtimeWaits);
  type.Field("hideOnAwake", &DisplayBehaviour::hideOnAwake);
  type.Field("autoHide", &DisplayBehaviour::autoHide);
  type.Field("showDuration", &DisplayBehaviour::showDuration);
  type.Field("autoDeactivate", &DisplayBehaviour::autoDeactivate);
  type.Field("deactivateDelay", &DisplayBehaviour::deactivateDelay);
  type.Field("canvasGroup", &DisplayBehaviour::canvasGroup);
  type.Operation<&DisplayBehaviour::Show>("Show");
  type.Operation<&DisplayBehaviour::Hide>("Hide");
  type.Operation<&DisplayBehaviour::ShowAfterSeconds>("ShowAfterSeconds");
  type.Operation<&DisplayBehaviour::HideIfActive>("HideIfActive");
  type.Operation<&DisplayBehaviour::SetShowing>("SetShowing");
  type.Operation<&DisplayBehaviour::SetNotShowing>("SetNotShowing");
  type.Operation<&DisplayBehaviour::SetBoolTrue>("SetBoolTrue");
  type.Operation<&DisplayBehaviour::SetBoolFalse>("SetBoolFalse");
  type.Operation<&DisplayBehaviour::ToggleBool>("ToggleBool");
}
