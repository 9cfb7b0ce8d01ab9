/*
 * Mirrors meshes and textures into GL objects, keyed by instance id. A lookup compares the stored
 * version with the source's and uploads only on a difference, so drawing unchanged data costs a
 * map lookup. Entries hold their source weakly: the cache keeps no mesh or texture alive, and
 * Sweep frees the GL objects of those that are gone.
 */
#include "engine/render/gpu_cache.h"

#include <vector>

#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

void DeleteMesh(GpuMesh& gpu) {
  if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
  if (gpu.vertexBuffer) glDeleteBuffers(1, &gpu.vertexBuffer);
  if (gpu.indexBuffer) glDeleteBuffers(1, &gpu.indexBuffer);
  // Zeroed names keep a second call from deleting anything again.
  gpu = GpuMesh{};
}

GLint MinFilter(FilterMode mode) {
  switch (mode) {
    case FilterMode::Point:
      return GL_NEAREST;
    case FilterMode::Bilinear:
      // Both smooth modes read mipmaps, so Texture must have generated them before such a filter
      // is used.
      return GL_LINEAR_MIPMAP_NEAREST;
    case FilterMode::Trilinear:
      return GL_LINEAR_MIPMAP_LINEAR;
  }
  return GL_LINEAR;
}

GLint Wrap(TextureWrapMode mode) {
  switch (mode) {
    case TextureWrapMode::Repeat:
      return GL_REPEAT;
    case TextureWrapMode::Clamp:
      return GL_CLAMP_TO_EDGE;
    case TextureWrapMode::Mirror:
      return GL_MIRRORED_REPEAT;
  }
  return GL_REPEAT;
}

}  // namespace

GpuCache::~GpuCache() {
  for (auto& [id, entry] : meshes_) DeleteMesh(entry.gpu);
  for (auto& [id, entry] : textures_) glDeleteTextures(1, &entry.name);
  if (white_) glDeleteTextures(1, &white_);
}

void GpuCache::Upload(MeshEntry& entry, const engine::Mesh& mesh) {
  std::string error;
  if (!mesh.Validate(error)) {
    // The flag limits the log to one message until the mesh becomes valid again.
    if (!entry.invalid) Log::Error("Cannot draw " + error);
    entry.invalid = true;
    // Recording the version of a bad mesh too means it is not validated again until it changes.
    entry.gpu.version = mesh.version();
    return;
  }
  entry.invalid = false;
  // Interleaved position, normal, texture coordinate.
  std::vector<float> data;
  data.reserve(mesh.vertices.size() * 8);
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vector3 p = mesh.vertices[i];
    // A mesh without normals is lit as if facing up, and one without texture coordinates samples
    // at (0, 0). Validate has made sure that non-empty arrays match the vertex count.
    const Vector3 n = mesh.normals.empty() ? Vector3(0, 1, 0) : mesh.normals[i];
    const Vector2 t = mesh.uv.empty() ? Vector2(0) : mesh.uv[i];
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
  }
  GpuMesh& gpu = entry.gpu;
  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
  }
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STATIC_DRAW);
  // The vertex array records the index buffer binding, so this must come while the vertex array is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  // Eight floats make 32 bytes per vertex: position at byte 0, normal at 12, texture coordinate at
  // 24.
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  // Unbound so that later index buffer bindings do not change this mesh's vertex array.
  glBindVertexArray(0);
  gpu.indexCount = static_cast<int32_t>(mesh.indices.size());
  gpu.version = mesh.version();
  ++uploads_;
}

// The pointer leads into the map entry: adding other meshes leaves it valid, but it ends when
// Sweep erases the entry. A mesh without indices also answers null.
const GpuMesh* GpuCache::Mesh(const std::shared_ptr<engine::Mesh>& mesh) {
  if (!mesh) return nullptr;
  auto [it, added] = meshes_.try_emplace(mesh->GetInstanceId());
  MeshEntry& entry = it->second;
  if (added) entry.source = mesh;
  if (entry.gpu.version != mesh->version()) Upload(entry, *mesh);
  return entry.invalid || entry.gpu.indexCount == 0 ? nullptr : &entry.gpu;
}

uint32_t GpuCache::WhiteTexture() {
  if (!white_) {
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter needs mipmaps, and this texture has a single level; without
    // this it would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return white_;
}

// The texture is bound only when something has to be updated, so callers must bind the returned
// name themselves.
uint32_t GpuCache::Texture(const std::shared_ptr<Texture2D>& texture) {
  if (!texture) return WhiteTexture();
  auto [it, added] = textures_.try_emplace(texture->GetInstanceId());
  TextureEntry& entry = it->second;
  if (added) {
    entry.source = texture;
    glGenTextures(1, &entry.name);
  }
  const uint8_t filter = static_cast<uint8_t>(texture->filterMode);
  const uint8_t wrap = static_cast<uint8_t>(texture->wrapMode);
  const bool pixelsChanged = entry.version != texture->version();
  if (!pixelsChanged && entry.filter == filter && entry.wrap == wrap) return entry.name;
  glBindTexture(GL_TEXTURE_2D, entry.name);
  if (pixelsChanged) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A texture of unchanged size reuses its storage; a new or resized one gets fresh storage.
    if (entry.width == texture->width() && entry.height == texture->height())
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width(), texture->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                      texture->pixels().data());
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, texture->width(), texture->height(), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, texture->pixels().data());
    if (texture->filterMode != FilterMode::Point) glGenerateMipmap(GL_TEXTURE_2D);
    entry.width = texture->width();
    entry.height = texture->height();
    entry.version = texture->version();
    ++uploads_;
  }
  // While the filter was Point, uploads skipped the mipmaps. Switching to a smooth filter with the
  // same pixels has to build them now; if the pixels changed as well, the upload above has done
  // it.
  if (texture->filterMode != FilterMode::Point && entry.filter == static_cast<uint8_t>(FilterMode::Point) &&
      !pixelsChanged)
    glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(texture->filterMode));
  // Magnifying never uses mipmaps, so both smooth modes share GL_LINEAR.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  texture->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(texture->wrapMode));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(texture->wrapMode));
  entry.filter = filter;
  entry.wrap = wrap;
  return entry.name;
}

// Run with no GpuMesh pointer of a destroyed mesh still in use. Erasing answers the next iterator,
// so the loops advance only past entries they keep.
void GpuCache::Sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      DeleteMesh(it->second.gpu);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.name);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
