#include "engine/render/ray_sphere.h"

#include <cmath>

#include <glm/mat3x3.hpp>

#include "engine/render/builtin_meshes.h"

namespace engine {

std::shared_ptr<Mesh> CreateRaySphereHull() {
  std::shared_ptr<Mesh> hull = CreatePrimitiveMesh(PrimitiveType::Cube);
  hull->SetName("Sphere-Hull");
  return hull;
}

std::string RaySphereDefines() {
  std::string defines = "#define RAY_SPHERE\n#define RAY_HULL_SCALE ";
  defines += std::to_string(kRayHullScale);
  defines += "\n";
  return defines;
}

bool RaySphereVisibleFromOutside(const glm::mat4& model, const Vector3& cameraPosition, bool perspective) {
  const float determinant = glm::determinant(glm::mat3(model));
  if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-12f) return false;
  if (!perspective) return true;  // parallel rays meet the box's front from outside
  const Vector3 eye = Vector3(glm::inverse(model) * Vector4(cameraPosition, 1));
  // A little beyond the box, so that its front faces are never edge-on.
  const float reach = 0.5f * kRayHullScale * 1.01f;
  return std::fabs(eye.x) > reach || std::fabs(eye.y) > reach || std::fabs(eye.z) > reach;
}

}  // namespace engine
