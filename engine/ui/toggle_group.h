#pragma once
// A set of toggles of which at most one is on. Without `allowSwitchOff` one
// is always on once the group has started: the first toggle when none is.
#include <vector>

#include "engine/scene/component.h"

namespace engine {

class Toggle;

class ToggleGroup : public ComponentOf<ToggleGroup> {
 public:
  bool allowSwitchOff = false;

  // Turns every other toggle of the group off (raising their notifications
  // when `notify`).
  void NotifyToggleOn(Toggle& toggle, bool notify = true);
  void RegisterToggle(Toggle& toggle);
  void UnregisterToggle(Toggle& toggle);
  // Turns the first toggle on when none is and switching off is not allowed.
  void EnsureValidState();
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  Toggle* GetFirstActiveToggle() const;
  void SetAllTogglesOff(bool notify = true);

  void Start() override { EnsureValidState(); }

 private:
  // Members are stored as Refs: a toggle destroyed without unregistering
  // simply drops out.
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
