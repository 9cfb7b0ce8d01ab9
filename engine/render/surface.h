#pragma once
// How a material is drawn, read from its shader name and properties:
//   "Standard" (and any unknown name)  lit; "_Mode" 0 opaque, 1 cut-out
//                                       ("_Cutoff", default 0.5), 2 and 3
//                                       blended; "_Glossiness" 0..1
//   "Unlit/Color", "Unlit/Texture"      unlit, opaque
//   "Unlit/Transparent"                 unlit, blended
//   "Unlit/Transparent Cutout"          unlit, cut-out
//   "Sprites/Default"                   unlit, blended, both faces
//   "Particles/Standard Unlit"          unlit, blended, both faces
//   "Particles/Additive"                unlit, added to what is behind
// A render queue of 2500 or more draws after the opaque queue, back to
// front; a blended material of the default queue 2000 is moved to 3000.
#include <cstdint>

#include "engine/core/types.h"

namespace engine {

class Material;

enum class AlphaMode : uint8_t { Opaque, Cutout, Blend, Additive };

struct Surface {
  bool lit = true;
  AlphaMode alpha = AlphaMode::Opaque;
  bool twoSided = false;
  float cutoff = 0.5f;
  float glossiness = 0.2f;
  int queue = 2000;
  bool transparent() const { return queue >= 2500; }
};

Surface DescribeSurface(const Material* material);

// sRGB-encoded colour (as authored) to linear, alpha unchanged.
Color LinearColor(const Color& srgb);

}  // namespace engine
