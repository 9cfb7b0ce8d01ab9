/*
 * Turns a material into draw settings, and sRGB colours into linear ones. DescribeSurface starts
 * from the Surface defaults, lets the shader name choose lighting, blending and faces, then
 * applies the properties and the render queue.
 */
#include "engine/render/surface.h"

#include <cmath>

#include "engine/render/material.h"

namespace engine {
namespace {

float ToLinear(float c) {
  // The straight segment also takes negative input, so pow never sees a negative base. Above it,
  // 0.5 becomes about 0.214.
  if (c <= 0.04045f) return c / 12.92f;
  return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

Color LinearColor(const Color& c) { return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b), c.a}; }

Surface DescribeSurface(const Material* material) {
  Surface s;
  if (!material) return s;
  static const int kMode = Shader::PropertyToID("_Mode");
  static const int kCutoff = Shader::PropertyToID("_Cutoff");
  static const int kGlossiness = Shader::PropertyToID("_Glossiness");
  const ShaderPropertySet& p = material->properties();
  const std::string& name = material->shaderName;
  if (name == "Unlit/Color" || name == "Unlit/Texture") {
    s.lit = false;
  } else if (name == "Unlit/Transparent") {
    s.lit = false;
    s.alpha = AlphaMode::Blend;
  } else if (name == "Unlit/Transparent Cutout") {
    s.lit = false;
    s.alpha = AlphaMode::Cutout;
  } else if (name == "Sprites/Default" || name == "Particles/Standard Unlit") {
    s.lit = false;
    s.alpha = AlphaMode::Blend;
    s.twoSided = true;
  } else if (name == "Particles/Additive") {
    s.lit = false;
    s.alpha = AlphaMode::Additive;
    s.twoSided = true;
  } else {
    float mode = 0;
    if (p.TryGetFloat(kMode, mode)) {
      // The mode is a float, so thresholds halfway between the whole values choose the case: 1 is
      // cut-out, 2 and 3 blend.
      if (mode >= 1.5f) s.alpha = AlphaMode::Blend;
      else if (mode >= 0.5f) s.alpha = AlphaMode::Cutout;
    }
  }
  p.TryGetFloat(kCutoff, s.cutoff);
  p.TryGetFloat(kGlossiness, s.glossiness);
  s.queue = material->renderQueue;
  // Cut-out surfaces keep their queue, as do blended ones already at 2500 or more: 2600 stays,
  // 2450 becomes 3000.
  if ((s.alpha == AlphaMode::Blend || s.alpha == AlphaMode::Additive) && s.queue < 2500) s.queue = 3000;
  return s;
}

}  // namespace engine
