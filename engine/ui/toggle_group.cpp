/*
 * Holds the membership of a toggle group and applies its rule of at most one toggle on. Toggles
 * join while active and report here when they turn on; the group then writes the siblings' state
 * directly. Event handlers may alter the membership, so the loops that raise events for several
 * toggles run over a copy.
 */
#include "engine/ui/toggle_group.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/ui/toggle.h"

namespace engine {

void ToggleGroup::RegisterToggle(Toggle& toggle) {
  for (auto& t : toggles_)
    if (t.get() == &toggle) return;
  toggles_.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
  // Refs whose toggle no longer exists are swept out as well.
  std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
  // A copy: turning toggles off may change the membership.
  const std::vector<Ref<Toggle>> members = toggles_;
  for (const Ref<Toggle>& t : members) {
    Toggle* other = t.get();
    if (!other || other == &toggle || !other->isOn()) continue;
    // Written directly, this bypasses Toggle::Set and its check for the last toggle on.
    other->isOn_ = false;
    other->ShowState();
    if (notify) other->onValueChanged.Invoke(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (auto& t : toggles_)
    if (t && t->isOn()) on.push_back(t.get());
  return on;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  for (auto& t : toggles_)
    if (t && t->isOn()) return t.get();
  return nullptr;
}

void ToggleGroup::EnsureValidState() {
  if (allowSwitchOff || AnyTogglesOn()) return;
  for (auto& t : toggles_)
    if (Toggle* first = t.get()) {
      // The earliest registered live toggle is chosen, and its event is raised.
      first->SetIsOn(true);
      return;
    }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool previous = allowSwitchOff;
  // While the flag is false, Toggle::Set refuses to turn off the last toggle on, so it is lifted
  // for the loop.
  allowSwitchOff = true;
  const std::vector<Ref<Toggle>> members = toggles_;
  for (auto& t : members)
    if (Toggle* toggle = t.get()) toggle->Set(false, notify);
  allowSwitchOff = previous;
}

}  // namespace engine

REFLECT_TYPE(engine::ToggleGroup, engine::Component) {
  type.Field("allowSwitchOff", &engine::ToggleGroup::allowSwitchOff);
  type.Operation("SetAllTogglesOff", [](engine::ToggleGroup& g) { g.SetAllTogglesOff(); });
}
