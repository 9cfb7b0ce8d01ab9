#pragma once
// Render data that belongs to a world rather than to one object: the scene
// lighting, the global shader properties and the enabled cameras. A world
// service, so a new world (each test's, for one) starts from the defaults.
// Main thread only. Internal to engine/render.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader_properties.h"

namespace engine {

class Camera;
class Material;

struct RenderState {
  RenderSettingsData settings;
  ShaderPropertySet globals;
  std::vector<Ref<Camera>> cameras;  // enabled cameras, in enabling order
  std::shared_ptr<Material> defaultMaterial;
};

// The state of the current world (or of "no world" when none exists).
RenderState& CurrentRenderState();

}  // namespace engine
