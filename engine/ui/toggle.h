#pragma once
// A widget with an on/off state that a click flips, raising `onValueChanged`
// with the new state. In a toggle group, turning one toggle on turns the
// others off, and (unless the group allows switching off) a click cannot
// turn the last one off. `graphic` (the check mark) is enabled while on.
#include "engine/ui/selectable.h"
#include "engine/ui/toggle_group.h"
#include "engine/ui/widget_event.h"

namespace engine {

class Graphic;

class Toggle : public ComponentOf<Toggle, Selectable>, public IPointerClickHandler {
 public:
  Ref<Graphic> graphic;
  WidgetEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const { return group_.get(); }
  // Leaves the old group and joins the new one (none: no group).
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& event) override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowState();

  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

}  // namespace engine
