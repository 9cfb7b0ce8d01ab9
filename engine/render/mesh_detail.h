#pragma once
// Coarser versions of the built-in round meshes (sphere and cylinder) for
// objects that are small where they are drawn: the world's shared sphere of
// 24 segments is 720 triangles, as many for a pupil a few pixels wide as for
// the character. A software renderer shades and bins every triangle in the
// thread that submits it, so the renderer draws the coarsest level whose
// outline stays close enough to a true circle. Meshes other
// than the world's shared round primitives are always drawn as they are.
#include <memory>
#include <optional>

#include "engine/render/builtin_meshes.h"
#include "engine/render/mesh.h"

namespace engine {

struct RenderState;

// How far a coarse outline may lie inside the true circle: on the target,
// half a pixel (below what multisampling shows); in the shadow map, a texel
// and a half (the soft shadow's filter spans three texels).
inline constexpr float kMeshDetailErrorPixels = 0.5f;
inline constexpr float kShadowDetailErrorTexels = 1.5f;

// Which of the world's shared round meshes `mesh` is: the sphere, the
// cylinder, or neither (a mesh of a scene's own, or another primitive).
std::optional<PrimitiveType> SharedRoundPrimitive(const RenderState& state, const Mesh* mesh);

class MeshDetail {
 public:
  // The mesh to draw for `mesh` on an object whose largest scale is
  // `scalePixels` pixels (or texels) long where it is drawn (the built-in
  // round meshes have radius 0.5). Answers `mesh` itself for anything but
  // the world's shared sphere and cylinder. `maxError` in the same units.
  const std::shared_ptr<Mesh>& Select(const RenderState& state, const std::shared_ptr<Mesh>& mesh,
                                      float scalePixels, float maxError);

 private:
  static constexpr int kLevels = 3;           // 6, 12 and 16 segments round
  std::shared_ptr<Mesh> levels_[2][kLevels];  // sphere, cylinder
};

}  // namespace engine
