#pragma once
// Draws the live particles of the ParticleSystem on the same object as
// quads that face the camera, each particle's size, rotation and colour
// (times the material's colour). Without a material of its own it draws
// with the engine's particle material: a soft round spot, blended.
#include "engine/render/renderer.h"

namespace engine {

class ParticleSystemRenderer : public ComponentOf<ParticleSystemRenderer, Renderer> {
 public:
  // Quads are scaled by this factor of the particle's size.
  float sizeScale = 1;
};

}  // namespace engine
