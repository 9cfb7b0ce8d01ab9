/*
 * Keeps the current render state's light list in step with the enabled lights: each adds itself on
 * enabling and removes itself on disabling. The type description names the fields for reflection.
 */
#include "engine/render/light.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/render_state.h"

namespace engine {

void Light::OnEnable() { CurrentRenderState().lights.Add(this); }
void Light::OnDisable() { CurrentRenderState().lights.Remove(this); }

}  // namespace engine

REFLECT_TYPE(engine::Light, engine::Component) {
  using engine::Light;
  type.Field("type", &Light::type);
  type.Field("color", &Light::color);
  type.Field("intensity", &Light::intensity);
  type.Field("range", &Light::range);
  type.Field("spotAngle", &Light::spotAngle);
  type.Field("shadows", &Light::shadows);
  type.Field("shadowStrength", &Light::shadowStrength);
}
