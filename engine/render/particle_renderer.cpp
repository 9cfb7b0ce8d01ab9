/*
 * Registers sizeScale for reflection, with engine::Renderer as the base type.
 */
#include "engine/render/particle_renderer.h"

#include "engine/reflect/type_builder.h"

REFLECT_TYPE(engine::ParticleSystemRenderer, engine::Renderer) {
  type.Field("sizeScale", &engine::ParticleSystemRenderer::sizeScale);
}
