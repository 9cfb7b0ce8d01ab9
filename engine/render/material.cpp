/*
 * Creates and copies materials and reads their properties by id. Each getter starts from a default
 * that stands when the property is missing.
 */
#include "engine/render/material.h"

#include "engine/render/render_state.h"

namespace engine {

Material::Material(std::string shader) : shaderName(std::move(shader)) { SetName("Material"); }

std::shared_ptr<Material> LitMaterial(const Color& color, float glossiness, const Color& emission) {
  auto material = std::make_shared<Material>();
  material->SetColor(color);
  material->SetFloat("_Glossiness", glossiness);
  // A black emission leaves the property unset, so HasProperty answers false for it.
  if (emission.r > 0 || emission.g > 0 || emission.b > 0) material->SetColor("_EmissionColor", emission);
  return material;
}

Material::Material(const Material& other)
    : Object(other),
      shaderName(other.shaderName),
      renderQueue(other.renderQueue),
      properties_(other.properties_) {
  // Suffixes add up: a copy of "Rock (Instance)" is named "Rock (Instance) (Instance)".
  SetName(other.GetName() + " (Instance)");
}

float Material::GetFloat(int id) const {
  float out = 0;
  properties_.TryGetFloat(id, out);
  return out;
}

Color Material::GetColor(int id) const {
  Color out = Color::Clear();
  properties_.TryGetColor(id, out);
  return out;
}

Vector4 Material::GetVector(int id) const {
  Vector4 out{0};
  properties_.TryGetVector(id, out);
  return out;
}

std::shared_ptr<Texture2D> Material::GetTexture(int id) const {
  std::shared_ptr<Texture2D> out;
  properties_.TryGetTexture(id, out);
  return out;
}

// Made on first use and then kept by the render state. Callers get the shared object itself, so a
// change to it shows on everything drawn with it.
std::shared_ptr<Material> DefaultMaterial() {
  RenderState& state = CurrentRenderState();
  if (!state.defaultMaterial) {
    state.defaultMaterial = std::make_shared<Material>();
    state.defaultMaterial->SetName("Default-Material");
    state.defaultMaterial->SetColor(Color::White());
  }
  return state.defaultMaterial;
}

}  // namespace engine
