#pragma once
// Renderers and mesh holders.
//
// A Renderer draws its object with one or more shared materials, optionally
// overridden per object by a property block. What it draws a property with
// (Resolve...) is, in order: the block's value, the material's value, the
// world's global shader property. MeshFilter holds the mesh a MeshRenderer
// draws; SpriteRenderer draws a sprite tinted by a colour.
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "engine/scene/component.h"

namespace engine {

class Renderer : public Component {
 public:
  Renderer() = default;
  // The copy shares the original's materials, except that a material of the
  // original's own (see material()) is copied again for the copy.
  Renderer(const Renderer& other);

  std::vector<std::shared_ptr<Material>> sharedMaterials;
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> material);

  // The renderer's own copy of its first material, made on first use so that
  // edits reach no other renderer. With no material it makes a default one.
  Material& material();

  int sortingOrder = 0;
  bool castShadows = true;
  bool receiveShadows = true;

  // Enabled renderers are what the scene renderer draws.
  void OnEnable() override;
  void OnDisable() override;

  // Copies the block in (an empty block removes the overrides) or out.
  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  bool HasPropertyBlock() const { return !block_.isEmpty(); }

  float ResolveFloat(int id, size_t materialIndex = 0) const;
  Color ResolveColor(int id, size_t materialIndex = 0) const;
  Vector4 ResolveVector(int id, size_t materialIndex = 0) const;
  std::shared_ptr<Texture2D> ResolveTexture(int id, size_t materialIndex = 0) const;
  // The value of `id` from block, material or globals; null when none holds
  // it (so callers can tell "unset" from black).
  const ShaderValue* FindProperty(int id, size_t materialIndex = 0) const {
    return Resolve(id, materialIndex);
  }

 private:
  // The first of block, material, globals that holds `id` (any kind).
  const ShaderValue* Resolve(int id, size_t materialIndex) const;

  MaterialPropertyBlock block_;
  bool ownsFirstMaterial_ = false;
};

class MeshFilter : public ComponentOf<MeshFilter> {
 public:
  std::shared_ptr<Mesh> sharedMesh;
};

class MeshRenderer : public ComponentOf<MeshRenderer, Renderer> {};

class SpriteRenderer : public ComponentOf<SpriteRenderer, Renderer> {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
};

}  // namespace engine
