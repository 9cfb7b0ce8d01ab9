#pragma once
// What the boot scene shows until the run's screens exist: a lit row of
// tiles under a sky, the bouncing placeholder as a ball over it, and a
// title canvas with the saved bounce count and the window's keys.
#include "engine/scene/scene_object.h"

namespace bouncer {

// Builds the view in the scene being built; `ball` is the placeholder and
// `bounces` the count it keeps.
void BuildBootView(engine::SceneObject& ball, const int* bounces);

// Shows "<prefix><count>" in the text on its object when the count changes.
class CountLabel : public engine::ComponentOf<CountLabel> {
 public:
  const int* count = nullptr;
  void LateUpdate() override;

 private:
  int shown_ = -1;
};

}  // namespace bouncer
