#pragma once
// Materials: a shader name and the values of its properties. One material
// is usually shared by many renderers; a renderer that needs its own values
// takes a property block (per-object overrides) or its own copy
// (Renderer::material).
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/render/shader_properties.h"

namespace engine {

class Material : public Object {
 public:
  explicit Material(std::string shaderName = "Standard");
  // A copy with the same shader and values, named "<name> (Instance)".
  Material(const Material& other);
  std::string_view TypeName() const override { return "Material"; }

  std::string shaderName;
  int renderQueue = 2000;  // drawing order: opaque 2000, transparent 3000

  void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
  void SetFloat(int id, float value) { properties_.SetFloat(id, value); }
  void SetColor(std::string_view name, const Color& value) { SetColor(Shader::PropertyToID(name), value); }
  void SetColor(int id, const Color& value) { properties_.SetColor(id, value); }
  void SetVector(std::string_view name, const Vector4& value) {
    SetVector(Shader::PropertyToID(name), value);
  }
  void SetVector(int id, const Vector4& value) { properties_.SetVector(id, value); }
  void SetTexture(std::string_view name, std::shared_ptr<Texture2D> texture) {
    SetTexture(Shader::PropertyToID(name), std::move(texture));
  }
  void SetTexture(int id, std::shared_ptr<Texture2D> texture) {
    properties_.SetTexture(id, std::move(texture));
  }

  // Missing properties answer 0, transparent black, zero and null.
  float GetFloat(int id) const;
  Color GetColor(int id) const;
  Vector4 GetVector(int id) const;
  std::shared_ptr<Texture2D> GetTexture(int id) const;
  bool HasProperty(int id) const { return properties_.Has(id); }
  bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }

  // "_Color" and "_MainTex".
  Color color() const { return GetColor(ShaderIds::Color()); }
  void SetColor(const Color& value) { SetColor(ShaderIds::Color(), value); }
  std::shared_ptr<Texture2D> mainTexture() const { return GetTexture(ShaderIds::MainTex()); }
  void SetMainTexture(std::shared_ptr<Texture2D> texture) {
    SetTexture(ShaderIds::MainTex(), std::move(texture));
  }

  const ShaderPropertySet& properties() const { return properties_; }

 private:
  ShaderPropertySet properties_;
};

// The current world's default material (white "_Color"), shared by the
// built-in primitives.
std::shared_ptr<Material> DefaultMaterial();

// A new lit ("Standard") material of that colour and glossiness, glowing
// with `emission` when it is not black.
std::shared_ptr<Material> LitMaterial(const Color& color, float glossiness,
                                      const Color& emission = {0, 0, 0, 1});

}  // namespace engine
