#include "engine/render/mesh_detail.h"

#include <cmath>

#include "engine/render/builtin_meshes.h"
#include "engine/render/render_state.h"

namespace engine {
namespace {

constexpr int kLevelSegments[] = {6, 12, 16};  // coarsest first

// How far a regular polygon of `segments` sides lies inside its circle at
// the middle of a side, for a circle of radius 1.
float OutlineError(int segments) { return 1 - std::cos(3.14159265f / static_cast<float>(segments)); }

}  // namespace

const std::shared_ptr<Mesh>& MeshDetail::Select(const RenderState& state, const std::shared_ptr<Mesh>& mesh,
                                                float scalePixels, float maxError) {
  int kind = -1;
  if (mesh == state.primitives[static_cast<size_t>(PrimitiveType::Sphere)]) kind = 0;
  else if (mesh == state.primitives[static_cast<size_t>(PrimitiveType::Cylinder)]) kind = 1;
  if (kind < 0) return mesh;
  const float radiusPixels = 0.5f * scalePixels;
  // The coarsest level that is still fine enough.
  for (int level = 0; level < kLevels; ++level) {
    if (radiusPixels * OutlineError(kLevelSegments[level]) > maxError) continue;
    std::shared_ptr<Mesh>& coarse = levels_[kind][level];
    if (!coarse)
      coarse = CreatePrimitiveMesh(kind == 0 ? PrimitiveType::Sphere : PrimitiveType::Cylinder,
                                   kLevelSegments[level]);
    return coarse;
  }
  return mesh;
}

}  // namespace engine
