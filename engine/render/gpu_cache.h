#pragma once
// GPU copies of meshes and textures. Each is uploaded the first time it is
// drawn and again only when its version changes; copies of meshes and
// textures that no longer exist are released by Sweep. The cache belongs to
// the renderer of a world and needs its GL context current on every call.
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine {

class Mesh;
class Texture2D;

struct GpuMesh {
  uint32_t vao = 0;
  uint32_t vertexBuffer = 0;
  uint32_t indexBuffer = 0;
  int32_t indexCount = 0;
  uint64_t version = 0;
};

class GpuCache {
 public:
  GpuCache() = default;
  ~GpuCache();
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;

  // The mesh's GPU copy (its vertex array has attributes 0-2 set; the
  // instance attributes are the caller's). Null for a mesh that is not
  // drawable (Mesh::Validate), which is logged once.
  const GpuMesh* Mesh(const std::shared_ptr<engine::Mesh>& mesh);
  // The texture's GL name: colour data as sRGB, sampled with the texture's
  // filter and wrap modes. A null texture answers a white 1×1 one.
  uint32_t Texture(const std::shared_ptr<Texture2D>& texture);
  uint32_t WhiteTexture();

  // Releases the copies of meshes and textures that were destroyed.
  void Sweep();

  size_t meshCount() const { return meshes_.size(); }
  size_t textureCount() const { return textures_.size(); }
  // Uploads done so far (for tests: drawing again uploads nothing).
  uint64_t uploads() const { return uploads_; }

 private:
  struct MeshEntry {
    std::weak_ptr<engine::Mesh> source;
    GpuMesh gpu;
    bool invalid = false;
  };
  struct TextureEntry {
    std::weak_ptr<Texture2D> source;
    uint32_t name = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
    uint8_t filter = 0, wrap = 0;
  };
  void Upload(MeshEntry& entry, const engine::Mesh& mesh);

  std::unordered_map<uint64_t, MeshEntry> meshes_;
  std::unordered_map<uint64_t, TextureEntry> textures_;
  uint32_t white_ = 0;
  uint64_t uploads_ = 0;
};

}  // namespace engine
