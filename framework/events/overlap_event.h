#pragma once
// OverlapEvent: raises an event locally on the EventAgent of every object
// whose collider lies within `radius` of this object (a sphere, or a circle
// with is2D), in the layers of `layerMask`.
#include "engine/scene/component.h"
#include "engine/scene/layers.h"
#include "framework/events/global_event.h"

namespace Quillon::Events {

class OverlapEvent : public engine::ComponentOf<OverlapEvent> {
 public:
  bool is2D = false;
  float radius = 1;
  engine::LayerMask layerMask = engine::LayerMask::Everything();

  void InvokeOverlap(GlobalEvent* sendEvent);
  void OverlapSphere(GlobalEvent* sendEvent);
  void OverlapCircle(GlobalEvent* sendEvent);
};

}  // namespace Quillon::Events
