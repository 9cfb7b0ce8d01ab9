#pragma once
// Named shader properties: a property name ("_Color", "_MainTex") is turned
// into an id once (Shader::PropertyToID) and every later use goes by id.
// ShaderPropertySet is the one list of property values that materials,
// per-renderer property blocks and the global properties all use.
//
// Global properties (Shader::SetGlobal...) belong to the current world; a new
// world starts without any.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/types.h"

namespace engine {

class Texture2D;

enum class ShaderValueKind : uint8_t { Float, Color, Vector, Texture };

struct ShaderValue {
  int id = 0;
  ShaderValueKind kind = ShaderValueKind::Float;
  float f = 0;
  Vector4 v{0};  // colour channels (r, g, b, a) or vector
  std::shared_ptr<Texture2D> texture;

  Color color() const { return {v.x, v.y, v.z, v.w}; }
};

class ShaderPropertySet {
 public:
  // Setting a property again replaces its value (and its kind).
  void SetFloat(int id, float value);
  void SetColor(int id, const Color& value);
  void SetVector(int id, const Vector4& value);
  void SetTexture(int id, std::shared_ptr<Texture2D> texture);

  // The value under `id`, or null.
  const ShaderValue* Find(int id) const;
  // True with `out` set when the property holds a value of that kind.
  bool TryGetFloat(int id, float& out) const;
  bool TryGetColor(int id, Color& out) const;
  bool TryGetVector(int id, Vector4& out) const;
  bool TryGetTexture(int id, std::shared_ptr<Texture2D>& out) const;

  bool Has(int id) const { return Find(id) != nullptr; }
  void Remove(int id);
  void Clear() { values_.clear(); }
  bool empty() const { return values_.empty(); }
  size_t size() const { return values_.size(); }
  const std::vector<ShaderValue>& values() const { return values_; }

 private:
  ShaderValue& Slot(int id, ShaderValueKind kind);
  std::vector<ShaderValue> values_;
};

namespace Shader {
// The id of a property name: the same for the same name for the life of the
// process, never 0. Thread-safe.
int PropertyToID(std::string_view name);
// The name an id was made from ("" for an id never handed out).
std::string PropertyName(int id);

void SetGlobalFloat(int id, float value);
void SetGlobalFloat(std::string_view name, float value);
void SetGlobalColor(int id, const Color& value);
void SetGlobalColor(std::string_view name, const Color& value);
void SetGlobalVector(int id, const Vector4& value);
void SetGlobalVector(std::string_view name, const Vector4& value);
void SetGlobalTexture(int id, std::shared_ptr<Texture2D> texture);
void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture2D> texture);
// Unset globals answer 0, black-transparent, zero, null.
float GetGlobalFloat(int id);
Color GetGlobalColor(int id);
Vector4 GetGlobalVector(int id);
std::shared_ptr<Texture2D> GetGlobalTexture(int id);
// Every global property of the current world.
const ShaderPropertySet& Globals();
}  // namespace Shader

// Ids of the properties the engine's own shaders read.
namespace ShaderIds {
int Color();    // "_Color"
int MainTex();  // "_MainTex"
}  // namespace ShaderIds

}  // namespace engine
