#pragma once
// Lights: a directional light shines along its object's +Z from infinitely
// far away (the sun); point and spot lights shine from the object's position
// within `range`, a spot light within `spotAngle` degrees of its +Z.
//
// Only the sun (RenderSettings::Sun) casts shadows, when its `shadows` is
// not None; `shadowStrength` is how dark they are (0: none, 1: no light).
#include "engine/core/types.h"
#include "engine/scene/component.h"

namespace engine {

enum class LightType : uint8_t { Directional, Point, Spot };
enum class LightShadows : uint8_t { None, Hard, Soft };

class Light : public ComponentOf<Light> {
 public:
  LightType type = LightType::Point;
  Color color = Color::White();
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 1;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
