#pragma once
// Per-object overrides of material properties: a renderer given a block
// draws with the block's value wherever it names a property, and with its
// shared material's everywhere else, so that one material serves many
// objects that differ in a texture or a colour.
#include <memory>
#include <string_view>

#include "engine/render/shader_properties.h"

namespace engine {

class MaterialPropertyBlock {
 public:
  void SetFloat(std::string_view name, float value) { set_.SetFloat(Shader::PropertyToID(name), value); }
  void SetFloat(int id, float value) { set_.SetFloat(id, value); }
  void SetColor(std::string_view name, const Color& value) {
    set_.SetColor(Shader::PropertyToID(name), value);
  }
  void SetColor(int id, const Color& value) { set_.SetColor(id, value); }
  void SetVector(std::string_view name, const Vector4& value) {
    set_.SetVector(Shader::PropertyToID(name), value);
  }
  void SetVector(int id, const Vector4& value) { set_.SetVector(id, value); }
  void SetTexture(std::string_view name, std::shared_ptr<Texture2D> texture) {
    set_.SetTexture(Shader::PropertyToID(name), std::move(texture));
  }
  void SetTexture(int id, std::shared_ptr<Texture2D> texture) { set_.SetTexture(id, std::move(texture)); }

  bool HasProperty(int id) const { return set_.Has(id); }
  bool isEmpty() const { return set_.empty(); }
  void Clear() { set_.Clear(); }
  const ShaderPropertySet& properties() const { return set_; }

 private:
  ShaderPropertySet set_;
};

}  // namespace engine
