/*
 * Looks up render state and lighting through the current world at each call, so the answers follow
 * a change of world.
 */
#include "engine/render/render_state.h"

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/world/world.h"

namespace engine {

RenderState& CurrentRenderState() { return World::Current().Service<RenderState>(); }

namespace RenderSettings {

RenderSettingsData& Current() { return CurrentRenderState().settings; }

Light* Sun() {
  RenderSettingsData& s = Current();
  if (Light* sun = s.sun.get()) return sun;
  World* world = World::TryCurrent();
  if (!world) return nullptr;
  Light* best = nullptr;
  // The strict comparison keeps the earlier of two equally intense lights, and list order can
  // change when a light is removed.
  for (Light* light : world->Service<RenderState>().lights.items())
    if (light->type == LightType::Directional && light->isActiveAndEnabled() &&
        (!best || light->intensity > best->intensity))
      best = light;
  return best;
}

}  // namespace RenderSettings

}  // namespace engine
