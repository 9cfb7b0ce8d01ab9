#pragma once
// TimeScaleControl: a weighted, temporary override of the time scale
// (slow motion while a panel shows, a freeze on a hit). While enabled, and
// for at most controlTime seconds of real time, it sits in the world's list
// of active controls, ordered by weight; the heaviest one sets the scale
// through its time keeper. When the last one goes the scale is back to 1.
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "framework/timing/timer_interfaces.h"

namespace Quillon::Timing {

class TimeScaleControl : public engine::ComponentOf<TimeScaleControl> {
 public:
  engine::Ref<engine::Object> timeObject;  // the time keeper (an ITimeKeeper)
  int32_t weight = 0;
  float scale = 1;
  float controlTime = 1;
  ITimeKeeper* time = nullptr;

  // The active controls of the current world, lightest first.
  static std::vector<engine::Ref<TimeScaleControl>>& timeControls();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Sets this control's scale through its time keeper.
  void Apply();
  // Leaves the list (nothing when not in it) and applies the heaviest
  // remaining control, or the scale 1 when none remains.
  void Remove();

 private:
  engine::Routine Expire();
  engine::Ref<engine::Object> resolvedFrom_;
};

}  // namespace Quillon::Timing
