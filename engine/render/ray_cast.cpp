#include "engine/render/ray_cast.h"

#include <cmath>

#include <glm/mat3x3.hpp>

#include "engine/render/builtin_meshes.h"

namespace engine {

Vector3 RayShapeExtent(RayShape shape) {
  return shape == RayShape::Sphere ? Vector3(0.5f) : Vector3(0.5f, 1, 0.5f);
}

std::shared_ptr<Mesh> CreateRayHull(RayShape shape) {
  std::shared_ptr<Mesh> hull = CreatePrimitiveMesh(PrimitiveType::Cube);
  hull->SetName(shape == RayShape::Sphere ? "Sphere-Hull" : "Cylinder-Hull");
  // The cube's corners are ±0.5.
  const Vector3 scale = 2.f * (RayShapeExtent(shape) + Vector3(kRayHullMargin));
  for (Vector3& v : hull->vertices) v *= scale;
  hull->RecalculateBounds();
  return hull;
}

bool RayCastVisibleFromOutside(RayShape shape, const glm::mat4& model, const Vector3& cameraPosition,
                               bool perspective) {
  const float determinant = glm::determinant(glm::mat3(model));
  if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-12f) return false;
  if (!perspective) return true;  // parallel rays meet the box's front from outside
  const Vector3 eye = Vector3(glm::inverse(model) * Vector4(cameraPosition, 1));
  // A little beyond the box, so that its front faces are never edge-on.
  const Vector3 reach = (RayShapeExtent(shape) + Vector3(kRayHullMargin)) * 1.01f;
  return std::fabs(eye.x) > reach.x || std::fabs(eye.y) > reach.y || std::fabs(eye.z) > reach.z;
}

}  // namespace engine
