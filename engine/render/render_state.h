#pragma once
// Render data that belongs to a world rather than to one object: the scene
// lighting, the global shader properties, the enabled cameras (in enabling
// order) and the enabled lights and renderers. A world service, so that a
// new world starts from the defaults and two worlds never share it. Main
// thread only. Internal to engine/render.
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader_properties.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;
class Renderer;

// Enabled components of one kind. Members add themselves when enabled and
// remove themselves when disabled, so the list never holds a dead one;
// removal swaps the last member into the gap (order is not kept).
template <class T>
class EnabledList {
 public:
  void Add(T* item) {
    for (T* existing : items_)
      if (existing == item) return;
    items_.push_back(item);
  }
  void Remove(T* item) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == item) {
        items_[i] = items_.back();
        items_.pop_back();
        return;
      }
  }
  const std::vector<T*>& items() const { return items_; }

 private:
  std::vector<T*> items_;
};

struct RenderState {
  RenderSettingsData settings;
  ShaderPropertySet globals;
  std::vector<Ref<Camera>> cameras;  // enabled cameras, in enabling order
  EnabledList<Light> lights;
  EnabledList<Renderer> renderers;
  std::shared_ptr<Material> defaultMaterial;
  std::shared_ptr<Mesh> primitives[5];  // by PrimitiveType, made on first use
};

// The state of the current world.
RenderState& CurrentRenderState();

}  // namespace engine
