/*
 * Keeps a toggle's on/off state in step with its check mark and its group. Clicks and setters meet
 * in Set, which consults the group, stores the state, has the siblings switched off, updates the
 * mark and only then raises the toggle's own event.
 */
#include "engine/ui/toggle.h"

#include "engine/reflect/type_builder.h"
#include "engine/ui/graphic.h"
#include "engine/ui/toggle_group.h"

namespace engine {

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->UnregisterToggle(*this);
  group_ = group;
  // An inactive toggle is not registered here; OnEnable does that later.
  if (group && IsActive()) {
    group->RegisterToggle(*this);
    if (isOn_) group->NotifyToggleOn(*this);
  }
}

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  ToggleGroup* g = group_.get();
  const bool grouped = g && g->isActiveAndEnabled() && IsActive();
  if (grouped && !on) {
    // The last toggle on stays on when the group does not allow switching off.
    isOn_ = false;
    // isOn_ is already false here, so AnyTogglesOn counts just the other members; if none is on,
    // the old state returns without an event.
    const bool keepOn = !g->AnyTogglesOn() && !g->allowSwitchOff;
    isOn_ = true;
    if (keepOn) return;
  }
  isOn_ = on;
  if (grouped && on) g->NotifyToggleOn(*this, notify);
  ShowState();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowState() {
  if (Graphic* mark = graphic.get()) mark->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!IsActive() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  if (ToggleGroup* g = group_.get()) g->RegisterToggle(*this);
  ShowState();
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.get()) g->UnregisterToggle(*this);
  Selectable::OnDisable();
}

void Toggle::Start() {
  // A toggle that begins on switches its siblings off without events.
  if (ToggleGroup* g = group_.get(); g && isOn_) g->NotifyToggleOn(*this, false);
  ShowState();
}

}  // namespace engine

REFLECT_TYPE(engine::Toggle, engine::Selectable) {
  using engine::Toggle;
  type.Field("graphic", &Toggle::graphic);
  type.Property(
      "group", [](const Toggle& t) { return engine::Ref<engine::ToggleGroup>(t.group()); },
      [](Toggle& t, engine::Ref<engine::ToggleGroup> group) { t.SetGroup(group.get()); });
  // Writing this property raises no events, unlike the SetIsOn operation.
  type.Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
  type.Operation("SetIsOn", &Toggle::SetIsOn);
}
