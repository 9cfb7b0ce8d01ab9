/*
 * Keeps each renderer's materials and per-object overrides, and answers which value a shader
 * property takes when it is drawn. Enabling puts a renderer on the current render state's list,
 * which the scene renderer walks each frame, calling back into the lookups here. A flag records
 * whether the first material is private, and decides when one is cloned. The reflection blocks at
 * the end expose the authored fields and turn colours and mesh names into engine state.
 */
#include "engine/render/renderer.h"

#include <stdexcept>

#include "engine/reflect/type_builder.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/render_state.h"

namespace engine {

Renderer::Renderer(const Renderer& other)
    : Component(other),
      sharedMaterials(other.sharedMaterials),
      sortingOrder(other.sortingOrder),
      castShadows(other.castShadows),
      receiveShadows(other.receiveShadows),
      block_(other.block_),
      ownsFirstMaterial_(other.ownsFirstMaterial_) {
  // Without this clone both renderers would count themselves owner of one material, and an edit
  // through either would show on the other. The list is public, so the flag can be set while slot
  // 0 is missing or null.
  if (ownsFirstMaterial_ && !sharedMaterials.empty() && sharedMaterials[0])
    sharedMaterials[0] = std::make_shared<Material>(*other.sharedMaterials[0]);
}

void Renderer::OnEnable() { CurrentRenderState().renderers.Add(this); }
void Renderer::OnDisable() { CurrentRenderState().renderers.Remove(this); }

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(material));
  else sharedMaterials[0] = std::move(material);
  // The incoming material may have other users, so the next material() call must clone it before
  // handing it out for editing.
  ownsFirstMaterial_ = false;
}

Material& Renderer::material() {
  if (sharedMaterials.empty() || !sharedMaterials[0]) {
    SetSharedMaterial(std::make_shared<Material>());
    // Set after SetSharedMaterial, which clears the flag.
    ownsFirstMaterial_ = true;
  } else if (!ownsFirstMaterial_) {
    sharedMaterials[0] = std::make_shared<Material>(*sharedMaterials[0]);
    ownsFirstMaterial_ = true;
  }
  return *sharedMaterials[0];
}

// The block applies to every material index, and an index past the list goes on to the globals.
// The result points into whichever store matched, so it is not for keeping across changes.
const ShaderValue* Renderer::Resolve(int id, size_t materialIndex) const {
  if (const ShaderValue* v = block_.properties().Find(id)) return v;
  if (materialIndex < sharedMaterials.size() && sharedMaterials[materialIndex])
    if (const ShaderValue* v = sharedMaterials[materialIndex]->properties().Find(id)) return v;
  return Shader::Globals().Find(id);
}

float Renderer::ResolveFloat(int id, size_t materialIndex) const {
  const ShaderValue* v = Resolve(id, materialIndex);
  // The search stops at the first holder whatever its kind: a colour in the block under this id
  // gives 0 here, even if the material holds a float.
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

namespace {
using engine::Color;

// Authored colours go into the renderer's property block, so renderers that
// share a material still draw as one instanced draw.
Color BlockColor(const engine::Renderer& r) {
  engine::MaterialPropertyBlock block;
  r.GetPropertyBlock(block);
  Color c = Color::White();
  block.properties().TryGetColor(engine::ShaderIds::Color(), c);
  return c;
}

void SetBlockColor(engine::Renderer& r, const Color& c) {
  engine::MaterialPropertyBlock block;
  // SetPropertyBlock replaces the whole block, so starting from the current one preserves its
  // other overrides.
  r.GetPropertyBlock(block);
  block.SetColor(engine::ShaderIds::Color(), c);
  r.SetPropertyBlock(block);
}

}  // namespace

REFLECT_TYPE(engine::Renderer, engine::Component) {
  using engine::Renderer;
  type.Field("sortingOrder", &Renderer::sortingOrder);
  type.Field("castShadows", &Renderer::castShadows);
  type.Field("receiveShadows", &Renderer::receiveShadows);
}

REFLECT_TYPE(engine::MeshRenderer, engine::Renderer) { type.Property("color", &BlockColor, &SetBlockColor); }

REFLECT_TYPE(engine::MeshFilter, engine::Component) {
  using engine::MeshFilter;
  // Authored meshes are the built-in primitives, by name ("Cube", "Sphere",
  // "Cylinder", "Plane", "Quad"), shared by every filter of the world.
  type.Property(
      "mesh", [](const MeshFilter& f) { return f.sharedMesh ? f.sharedMesh->GetName() : std::string(); },
      [](MeshFilter& f, const std::string& name) {
        engine::PrimitiveType primitive;
        if (name.empty()) {
          f.sharedMesh = nullptr;
          return;
        }
        // Throws before the filter is touched, so a bad name leaves the previous mesh in place.
        if (!engine::PrimitiveFromName(name, primitive))
          throw std::invalid_argument("unknown mesh '" + name +
                                      "' (built-in meshes: Cube, Sphere, Cylinder, Plane, Quad)");
        f.sharedMesh = engine::SharedPrimitiveMesh(primitive);
      });
}

REFLECT_TYPE(engine::SpriteRenderer, engine::Renderer) {
  using engine::SpriteRenderer;
  // Multiplied with the block or material colour when drawn: 0.5 here over 0.5 there gives 0.25,
  // before conversion to linear.
  type.Field("color", &SpriteRenderer::color);
  type.Field("flipX", &SpriteRenderer::flipX);
  type.Field("flipY", &SpriteRenderer::flipY);
}
