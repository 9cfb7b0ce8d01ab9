/*
 * Lets several controls share one time scale through a sorted per-world list whose last entry
 * decides. Enabling inserts a control and starts its real-time countdown; expiry, disabling or a
 * direct call all end in Remove, which passes the scale on. Awake has to resolve the time keeper
 * first, since Apply does nothing without one.
 */
#include "framework/timing/time_scale_control.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "framework/core/interface_ref.h"

namespace Quillon::Timing {
namespace {
struct ActiveTimeControls {
  std::vector<engine::Ref<TimeScaleControl>> list;
};
}  // namespace

std::vector<engine::Ref<TimeScaleControl>>& TimeScaleControl::timeControls() {
  return engine::World::Current().Service<ActiveTimeControls>().list;
}

void TimeScaleControl::Awake() {
  time = ResolveInterface<ITimeKeeper>(timeObject.get(), "ITimeKeeper");
  resolvedFrom_ = timeObject;
}

// `time` is a raw pointer into the object that resolvedFrom_ refers to, so it is dropped once that
// reference is empty.
void TimeScaleControl::Apply() {
  if (!resolvedFrom_) time = nullptr;
  if (time) time->SetTimeScale(scale);
}

void TimeScaleControl::OnEnable() {
  auto& list = timeControls();
  std::erase_if(list, [](const engine::Ref<TimeScaleControl>& c) { return !c; });
  // Before the first heavier control: after those of equal weight.
  auto at = std::find_if(list.begin(), list.end(),
                         [&](const engine::Ref<TimeScaleControl>& c) { return c->weight > weight; });
  // Decided before the insert, which invalidates `at`. With weights 1, 2, 2 in the list, a new 2
  // goes last and applies at once, while a new 1 goes second and leaves the scale alone.
  const bool heaviest = at == list.end();
  list.insert(at, engine::Ref<TimeScaleControl>(this));
  if (heaviest) Apply();
  StartRoutine(Expire());
}

engine::Routine TimeScaleControl::Expire() {
  co_await engine::WaitForSecondsRealtime{controlTime};
  Remove();
}

void TimeScaleControl::OnDisable() { Remove(); }

void TimeScaleControl::Remove() {
  auto& list = timeControls();
  auto it = std::find(list.begin(), list.end(), engine::Ref<TimeScaleControl>(this));
  if (it == list.end()) return;  // already expired: the scale belongs to others now
  list.erase(it);
  // Entries whose control is gone are purged before the list is tested, so back() below is a live
  // control.
  std::erase_if(list, [](const engine::Ref<TimeScaleControl>& c) { return !c; });
  if (list.empty()) {
    if (!resolvedFrom_) time = nullptr;
    if (time) time->SetTimeScale(1);
  } else {
    list.back()->Apply();
  }
}

}  // namespace Quillon::Timing

using Quillon::Timing::TimeScaleControl;
REFLECT_TYPE(TimeScaleControl, engine::Component) {
  type.Field("timeObject", &TimeScaleControl::timeObject);
  type.Field("weight", &TimeScaleControl::weight);
  type.Field("scale", &TimeScaleControl::scale);
  type.Field("controlTime", &TimeScaleControl::controlTime);
  type.Operation<&TimeScaleControl::Apply>("Apply");
  type.Operation<&TimeScaleControl::Remove>("Remove");
}
