/*
 * Keeps the shader values of a set in an unsorted list searched front to back by integer id, and
 * hands out the ids from one name table shared by the whole process. The setters go through Slot,
 * which finds or adds the entry; the typed readers go through Find and then check the kind. The
 * global functions make the same calls on the set held by the current render state.
 */
#include "engine/render/shader_properties.h"

#include <map>
#include <mutex>

#include "engine/render/render_state.h"
#include "engine/render/texture.h"

namespace engine {

// Keeps one entry per id, so the first match in Find is the sole one. The reference points into
// values_ and holds until the list next grows or shrinks; the setters write through it at once.
ShaderValue& ShaderPropertySet::Slot(int id, ShaderValueKind kind) {
  for (ShaderValue& v : values_)
    if (v.id == id) {
      v.kind = kind;
      // An entry that stops being a texture gives up its share, or the set would keep alive a
      // texture that TryGetTexture no longer answers.
      if (kind != ShaderValueKind::Texture) v.texture.reset();
      return v;
    }
  ShaderValue& added = values_.emplace_back();
  added.id = id;
  added.kind = kind;
  return added;
}

void ShaderPropertySet::SetFloat(int id, float value) { Slot(id, ShaderValueKind::Float).f = value; }
void ShaderPropertySet::SetColor(int id, const Color& c) {
  Slot(id, ShaderValueKind::Color).v = {c.r, c.g, c.b, c.a};
}
void ShaderPropertySet::SetVector(int id, const Vector4& value) {
  Slot(id, ShaderValueKind::Vector).v = value;
}
void ShaderPropertySet::SetTexture(int id, std::shared_ptr<Texture2D> texture) {
  Slot(id, ShaderValueKind::Texture).texture = std::move(texture);
}

const ShaderValue* ShaderPropertySet::Find(int id) const {
  for (const ShaderValue& v : values_)
    if (v.id == id) return &v;
  return nullptr;
}

// A missing id or another kind leaves `out` untouched, which GetGlobalFloat and its siblings rely
// on for their defaults.
bool ShaderPropertySet::TryGetFloat(int id, float& out) const {
  const ShaderValue* v = Find(id);
  if (!v || v->kind != ShaderValueKind::Float) return false;
  out = v->f;
  return true;
}
bool ShaderPropertySet::TryGetColor(int id, Color& out) const {
  const ShaderValue* v = Find(id);
  if (!v || v->kind != ShaderValueKind::Color) return false;
  out = v->color();
  return true;
}
bool ShaderPropertySet::TryGetVector(int id, Vector4& out) const {
  const ShaderValue* v = Find(id);
  if (!v || v->kind != ShaderValueKind::Vector) return false;
  out = v->v;
  return true;
}
// A property set to a null texture still answers true, with `out` null.
bool ShaderPropertySet::TryGetTexture(int id, std::shared_ptr<Texture2D>& out) const {
  const ShaderValue* v = Find(id);
  if (!v || v->kind != ShaderValueKind::Texture) return false;
  out = v->texture;
  return true;
}

void ShaderPropertySet::Remove(int id) {
  std::erase_if(values_, [id](const ShaderValue& v) { return v.id == id; });
}

namespace {
// A name's id is its index in names, and ids is the way back; both grow together under the mutex.
struct PropertyNames {
  std::mutex mutex;
  std::map<std::string, int, std::less<>> ids;
  std::vector<std::string> names{""};  // id 0 is never handed out
};
PropertyNames& Names() {
  // Made at first use, so a static initialiser elsewhere can already ask for an id.
  static PropertyNames names;
  return names;
}
}  // namespace

namespace Shader {

int PropertyToID(std::string_view name) {
  PropertyNames& n = Names();
  // Lookup and insertion share one lock, or two threads bringing the same new name could each give
  // it an id. The first name finds names of size 1 and gets id 1.
  std::lock_guard lock(n.mutex);
  auto it = n.ids.find(name);
  if (it != n.ids.end()) return it->second;
  const int id = static_cast<int>(n.names.size());
  n.names.emplace_back(name);
  n.ids.emplace(std::string(name), id);
  return id;
}

std::string PropertyName(int id) {
  PropertyNames& n = Names();
  std::lock_guard lock(n.mutex);
  // Copied while the lock is held, since a later name may move the strings.
  return id > 0 && id < static_cast<int>(n.names.size()) ? n.names[id] : std::string();
}

void SetGlobalFloat(int id, float value) { CurrentRenderState().globals.SetFloat(id, value); }
void SetGlobalFloat(std::string_view name, float value) { SetGlobalFloat(PropertyToID(name), value); }
void SetGlobalColor(int id, const Color& value) { CurrentRenderState().globals.SetColor(id, value); }
void SetGlobalColor(std::string_view name, const Color& value) { SetGlobalColor(PropertyToID(name), value); }
void SetGlobalVector(int id, const Vector4& value) { CurrentRenderState().globals.SetVector(id, value); }
void SetGlobalVector(std::string_view name, const Vector4& value) {
  SetGlobalVector(PropertyToID(name), value);
}
void SetGlobalTexture(int id, std::shared_ptr<Texture2D> texture) {
  CurrentRenderState().globals.SetTexture(id, std::move(texture));
}
void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture2D> texture) {
  SetGlobalTexture(PropertyToID(name), std::move(texture));
}

float GetGlobalFloat(int id) {
  float out = 0;
  Globals().TryGetFloat(id, out);
  return out;
}
Color GetGlobalColor(int id) {
  Color out = Color::Clear();
  Globals().TryGetColor(id, out);
  return out;
}
Vector4 GetGlobalVector(int id) {
  Vector4 out{0};
  Globals().TryGetVector(id, out);
  return out;
}
std::shared_ptr<Texture2D> GetGlobalTexture(int id) {
  std::shared_ptr<Texture2D> out;
  Globals().TryGetTexture(id, out);
  return out;
}
const ShaderPropertySet& Globals() { return CurrentRenderState().globals; }

}  // namespace Shader

namespace ShaderIds {
int Color() {
  static const int id = Shader::PropertyToID("_Color");
  return id;
}
int MainTex() {
  static const int id = Shader::PropertyToID("_MainTex");
  return id;
}
}  // namespace ShaderIds

}  // namespace engine
