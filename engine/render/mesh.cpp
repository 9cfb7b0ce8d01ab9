/*
 * Derives a mesh's bounds and normals from its vertices and indices, and checks that its arrays
 * fit together. GpuCache runs Validate before it reads the arrays for an upload.
 */
#include "engine/render/mesh.h"

#include <algorithm>

namespace engine {

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = Vector3(0);
    return;
  }
  // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
  boundsMin = boundsMax = vertices[0];
  for (const Vector3& v : vertices) {
    boundsMin = glm::min(boundsMin, v);
    boundsMax = glm::max(boundsMax, v);
  }
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3(0));
  // One or two leftover indices at the end form no triangle and are ignored.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // The cross product's length is twice the area: larger faces weigh more.
    const Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vector3& n : normals) {
    const float length = glm::length(n);
    // Vertices of no triangle, or only of zero-area ones, have a zero sum and get +Y instead of a
    // division by zero.
    n = length > 0 ? n / length : Vector3(0, 1, 0);
  }
  MarkChanged();
}

bool Mesh::Validate(std::string& error) const {
  if (indices.size() % 3 != 0) {
    error =
        "mesh '" + GetName() + "' has " + std::to_string(indices.size()) + " indices, not a multiple of 3";
    return false;
  }
  if (!normals.empty() && normals.size() != vertices.size()) {
    error = "mesh '" + GetName() + "' has " + std::to_string(normals.size()) + " normals for " +
            std::to_string(vertices.size()) + " vertices";
    return false;
  }
  if (!uv.empty() && uv.size() != vertices.size()) {
    error = "mesh '" + GetName() + "' has " + std::to_string(uv.size()) + " texture coordinates for " +
            std::to_string(vertices.size()) + " vertices";
    return false;
  }
  // Three vertices allow indices 0 to 2; an index of 3 reports "refers to vertex 3 of 3".
  auto out = std::find_if(indices.begin(), indices.end(), [&](uint32_t i) { return i >= vertices.size(); });
  if (out != indices.end()) {
    error = "mesh '" + GetName() + "' refers to vertex " + std::to_string(*out) + " of " +
            std::to_string(vertices.size());
    return false;
  }
  return true;
}

}  // namespace engine
