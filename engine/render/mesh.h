#pragma once
// Meshes: vertex positions, normals and texture coordinates with a triangle
// index list, shared by the mesh holders that draw them.
//
// Triangles wind counter-clockwise seen from the side their normal points
// to (the front face).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/types.h"

namespace engine {

class Mesh : public Object {
 public:
  std::string_view TypeName() const override { return "Mesh"; }

  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;   // one per vertex, or empty
  std::vector<Vector2> uv;        // one per vertex, or empty
  std::vector<uint32_t> indices;  // three per triangle

  size_t triangleCount() const { return indices.size() / 3; }

  // Axis-aligned box around the vertices (RecalculateBounds).
  Vector3 boundsMin{0};
  Vector3 boundsMax{0};
  Vector3 boundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
  Vector3 boundsSize() const { return boundsMax - boundsMin; }
  void RecalculateBounds();
  // Smooth normals: each vertex gets the normalised sum of the area-weighted
  // normals of the triangles that use it.
  void RecalculateNormals();

  // Whether the data is drawable: index count a multiple of 3, every index
  // in range, normals and uv empty or one per vertex. Answers the problem.
  bool Validate(std::string& error) const;

  // To be raised after editing the data, so the renderer uploads it again.
  void MarkChanged() { ++version_; }
  uint64_t version() const { return version_; }

 private:
  uint64_t version_ = 1;
};

}  // namespace engine
