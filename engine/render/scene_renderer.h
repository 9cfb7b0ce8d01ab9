#pragma once
// The renderer of a world (a world service): draws what the enabled cameras
// see into a render target, forward shaded.
//
// Per frame: the sun's shadow map (when the sun casts shadows), then each
// camera in increasing depth: its clear (sky gradient, solid colour, depth
// or nothing) inside its viewport rectangle, the opaque and cut-out draws
// sorted by material and mesh, then the blended ones back to front. Draws
// of one mesh with one material and texture are merged into one instanced
// draw. The whole frame is gathered (culled against each view) before the
// first draw and uploaded at once. The built-in sphere and cylinder are
// drawn coarser where they are small (engine/render/mesh_detail.h) and ray
// cast inside a box where they are large, by the cameras and in the shadow
// map (engine/render/ray_cast.h).
// Mesh renderers, sprite renderers and particle renderers are drawn;
// lights are the enabled ones (at most shaders::kMaxLights, the sun first).
//
// The GL objects are made on the first Render, with the caller's context
// current; the context must still be current when the world is destroyed.
// A frame allocates nothing once its buffers have grown to the scene.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/types.h"

namespace engine {

class Camera;
class GpuCache;
class RenderTarget;
class World;

// One camera's view of the target, as drawn this frame.
struct CameraView {
  Camera* camera = nullptr;
  int x = 0, y = 0, width = 1, height = 1;  // viewport in target pixels
  glm::mat4 view{1};
  glm::mat4 projection{1};
  glm::mat4 viewProjection{1};
  Vector3 position{0};
};

// Called after each camera's scene is drawn, with its viewport bound (the
// interface draws the canvases of that camera here).
class CameraPassListener {
 public:
  virtual void AfterCamera(const CameraView& view, RenderTarget& target) = 0;

 protected:
  ~CameraPassListener() = default;
};

struct SceneRenderStats {
  int drawCalls = 0;  // GL draw calls of the frame (shadow map and sky included)
  int instances = 0;  // objects and particles drawn
  // Triangles submitted (instances × the mesh's triangles): a software
  // renderer shades and bins every one in the submitting thread.
  int triangles = 0;        // camera passes
  int shadowTriangles = 0;  // the shadow map
  int cameras = 0;
  bool shadowMap = false;
  // Processor time of the submitting thread (milliseconds) in the frame's
  // gathering and upload, the shadow map's pass, and the camera passes (the
  // target's clear, sky, draws and each camera's canvases). A software
  // renderer's vertex work and binning fall in the pass that issues them.
  double gatherMs = 0;
  double shadowMs = 0;
  double camerasMs = 0;
};

class SceneRenderer {
 public:
  explicit SceneRenderer(World& world);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws every enabled camera into `target` (bound by this call). With no
  // camera the target is cleared to black.
  void Render(RenderTarget& target, CameraPassListener* listener = nullptr);

  const SceneRenderStats& stats() const { return stats_; }
  // The GPU copies of meshes and textures (shared with the interface).
  GpuCache& cache();

  struct Gpu;

 private:
  World& world_;
  std::unique_ptr<Gpu> gpu_;
  SceneRenderStats stats_;
};

}  // namespace engine
