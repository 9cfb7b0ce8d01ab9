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

std::optional<PrimitiveType> SharedRoundPrimitive(const RenderState& state, const Mesh* mesh) {
  for (PrimitiveType type : {PrimitiveType::Sphere, PrimitiveType::Cylinder})
    if (mesh == state.primitives[static_cast<size_t>(type)].get()) return type;
  return std::nullopt;
}

const std::shared_ptr<Mesh>& MeshDetail::Select(const RenderState& state, const std::shared_ptr<Mesh>& mesh,
                                                float scalePixels, float maxError) {
  const std::optional<PrimitiveType> round = SharedRoundPrimitive(state, mesh.get());
  if (!round) return mesh;
  const int kind = *round == PrimitiveType::Sphere ? 0 : 1;
  const float radiusPixels = 0.5f * scalePixels;
  // The coarsest level that is still fine enough.
  for (int level = 0; level < kLevels; ++level) {
    if (radiusPixels * OutlineError(kLevelSegments[level]) > maxError) continue;
    std::shared_ptr<Mesh>& coarse = levels_[kind][level];
    if (!coarse) coarse = CreatePrimitiveMesh(*round, kLevelSegments[level]);
    return coarse;
  }
  return mesh;
}

}  // namespace engine
