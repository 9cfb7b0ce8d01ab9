#include "engine/render/renderer.h"

namespace engine {

Renderer::Renderer(const Renderer& other)
    : Component(other),
      sharedMaterials(other.sharedMaterials),
      sortingOrder(other.sortingOrder),
      block_(other.block_),
      ownsFirstMaterial_(other.ownsFirstMaterial_) {
  if (ownsFirstMaterial_ && !sharedMaterials.empty() && sharedMaterials[0])
    sharedMaterials[0] = std::make_shared<Material>(*other.sharedMaterials[0]);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(material));
  else sharedMaterials[0] = std::move(material);
  ownsFirstMaterial_ = false;
}

Material& Renderer::material() {
  if (sharedMaterials.empty() || !sharedMaterials[0]) {
    SetSharedMaterial(std::make_shared<Material>());
    ownsFirstMaterial_ = true;
  } else if (!ownsFirstMaterial_) {
    sharedMaterials[0] = std::make_shared<Material>(*sharedMaterials[0]);
    ownsFirstMaterial_ = true;
  }
  return *sharedMaterials[0];
}

const ShaderValue* Renderer::Resolve(int id, size_t materialIndex) const {
  if (const ShaderValue* v = block_.properties().Find(id)) return v;
  if (materialIndex < sharedMaterials.size() && sharedMaterials[materialIndex])
    if (const ShaderValue* v = sharedMaterials[materialIndex]->properties().Find(id)) return v;
  return Shader::Globals().Find(id);
}

float Renderer::ResolveFloat(int id, size_t materialIndex) const {
  const ShaderValue* v = Resolve(id, materialIndex);
  return v && v->kind == ShaderValueKind::Float ? v->f : 0;
}

Color Renderer::ResolveColor(int id, size_t materialIndex) const {
  const ShaderValue* v = Resolve(id, materialIndex);
  return v && v->kind == ShaderValueKind::Color ? v->color() : Color::Clear();
}

Vector4 Renderer::ResolveVector(int id, size_t materialIndex) const {
  const ShaderValue* v = Resolve(id, materialIndex);
  return v && v->kind == ShaderValueKind::Vector ? v->v : Vector4(0);
}

std::shared_ptr<Texture2D> Renderer::ResolveTexture(int id, size_t materialIndex) const {
  const ShaderValue* v = Resolve(id, materialIndex);
  return v && v->kind == ShaderValueKind::Texture ? v->texture : nullptr;
}

}  // namespace engine
