#pragma once
// A hazard: whatever enters its trigger volume gets a splat effect; during a
// run the run is lost, and the whole entering object (its topmost parent,
// the character) is deactivated.
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

class SplatObject : public engine::ComponentOf<SplatObject> {
 public:
  bool destroyPlayer = true;
  bool triggerLose = true;
  engine::Ref<engine::SceneObject> splatTemplate;

  void OnTriggerEnter(engine::Collider& other) override;
};
