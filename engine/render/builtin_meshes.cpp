/*
 * Generates the primitive meshes and creates scene objects that use them. A Builder appends
 * vertices and triangles to a mesh, one function per shape fills it, and CreatePrimitiveMesh picks
 * the function and computes the bounds afterwards. SharedPrimitiveMesh keeps one mesh per
 * primitive in the current render state. Triangles are wound counter-clockwise as seen from the
 * side their normals point to, so index order matters in each shape.
 */
#include "engine/render/builtin_meshes.h"

#include <algorithm>
#include <cmath>

#include "engine/render/material.h"
#include "engine/render/render_state.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
  Mesh& mesh;
  int roundSegments;
  int sphereRings;
  // Grows the three arrays together, so one index addresses position, normal and uv alike, and
  // returns that index for use in Triangle.
  uint32_t Vertex(Vector3 position, Vector3 normal, Vector2 uv) {
    mesh.vertices.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uv.push_back(uv);
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
};

void BuildCube(Builder& b) {
  const Vector3 faces[6][2] = {// normal, first tangent
                               {{1, 0, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {1, 0, 0}},
                               {{0, -1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}},  {{0, 0, -1}, {-1, 0, 0}}};
  // Corners are not shared between faces, since each face needs its own normal and uv: 24 vertices
  // for 12 triangles.
  for (const auto& face : faces) {
    const Vector3 n = face[0], u = face[1];
    // For the +Z face, n = (0, 0, 1) and u = (1, 0, 0) give v = (0, 1, 0), so i0, i1, i2 run
    // bottom left, bottom right, top right.
    const Vector3 v = glm::cross(n, u);  // so that cross(u, v) = n: counter-clockwise
    const Vector3 c = n * 0.5f;
    const uint32_t i0 = b.Vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
    const uint32_t i1 = b.Vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
    const uint32_t i2 = b.Vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
    const uint32_t i3 = b.Vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
    b.Triangle(i0, i1, i2);
    b.Triangle(i0, i2, i3);
  }
}

// Lays out rings + 1 rows of segments + 1 vertices from top to bottom, with radius 0.5. With 24
// segments and 16 rings that is 17 * 25 = 425 vertices and 2 * 24 * 15 = 720 triangles. Indices
// count from 0, so the mesh must be empty at the start.
void BuildSphere(Builder& b) {
  const int segments = b.roundSegments, rings = b.sphereRings;
  const int columns = segments + 1;  // the seam is doubled for its uv
  for (int ring = 0; ring <= rings; ++ring) {
    const float theta = kPi * ring / rings;  // 0 at the top
    for (int s = 0; s <= segments; ++s) {
      const float phi = 2 * kPi * s / segments;
      const Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      b.Vertex(n * 0.5f, n, {static_cast<float>(s) / segments, 1 - static_cast<float>(ring) / rings});
    }
  }
  for (int ring = 0; ring < rings; ++ring)
    for (int s = 0; s < segments; ++s) {
      // a and d are neighbours on the upper row, bl and c lie below them. In the top row a and d
      // coincide, in the bottom row bl and c do, which is why one triangle is left out there.
      const uint32_t a = ring * columns + s, d = a + 1;
      const uint32_t bl = a + columns, c = bl + 1;
      // The rows at the poles shrink to a point: one triangle per cell.
      if (ring != rings - 1) b.Triangle(a, c, bl);
      if (ring != 0) b.Triangle(a, d, c);
    }
}

// Radius 0.5, with y from -1 to 1. The caps have their own rim vertices because their normals
// point along y while those of the side point outwards.
void BuildCylinder(Builder& b) {
  const int segments = b.roundSegments;
  const uint32_t side = static_cast<uint32_t>(b.mesh.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    const float phi = 2 * kPi * s / segments;
    const Vector3 n{std::cos(phi), 0, std::sin(phi)};
    const float u = static_cast<float>(s) / segments;
    b.Vertex(n * 0.5f + Vector3(0, -1, 0), n, {u, 0});
    b.Vertex(n * 0.5f + Vector3(0, 1, 0), n, {u, 1});
  }
  for (int s = 0; s < segments; ++s) {
    // Vertices come in bottom and top pairs: a and d at this angle, bl and c at the next. The
    // doubled last pair lets u reach 1 at the seam.
    const uint32_t a = side + 2 * s, d = a + 1, bl = a + 2, c = a + 3;
    b.Triangle(a, c, bl);
    b.Triangle(a, d, c);
  }
  for (float y : {1.0f, -1.0f}) {
    const Vector3 n{0, y, 0};
    // The normal doubles as the position, because the caps lie exactly at y = 1 and y = -1.
    const uint32_t centre = b.Vertex(n, n, {0.5f, 0.5f});
    for (int s = 0; s < segments; ++s) {
      const float phi = 2 * kPi * s / segments;
      b.Vertex({0.5f * std::cos(phi), y, 0.5f * std::sin(phi)}, n,
               {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
    }
    for (int s = 0; s < segments; ++s) {
      const uint32_t here = centre + 1 + s;
      // The rim closes by wrapping: with 24 segments, s = 23 leads back to vertex 0. No doubled
      // seam is needed, as the cap's uv is a flat projection.
      const uint32_t next = centre + 1 + (s + 1) % segments;
      // Seen from below, the rim runs the other way round, so the bottom cap swaps the two.
      if (y > 0) b.Triangle(centre, next, here);
      else b.Triangle(centre, here, next);
    }
  }
}

// An 11 by 11 grid spanning -5 to 5 in x and z, facing up. Like the sphere, it counts indices from
// 0 and needs an empty mesh.
void BuildPlane(Builder& b) {
  constexpr int cells = 10;
  for (int k = 0; k <= cells; ++k)
    for (int i = 0; i <= cells; ++i)
      b.Vertex({-5.0f + i, 0, -5.0f + k}, {0, 1, 0},
               {static_cast<float>(i) / cells, static_cast<float>(k) / cells});
  for (int k = 0; k < cells; ++k)
    for (int i = 0; i < cells; ++i) {
      const uint32_t a = k * (cells + 1) + i, bl = a + 1, d = a + cells + 1, c = d + 1;
      b.Triangle(a, c, bl);
      b.Triangle(a, d, c);
    }
}

// Faces -Z, so the corners are taken in the opposite order to the cube's +Z face.
void BuildQuad(Builder& b) {
  const Vector3 n{0, 0, -1};
  const uint32_t a = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
  const uint32_t c1 = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
  const uint32_t c2 = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
  const uint32_t c3 = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
  b.Triangle(a, c2, c1);
  b.Triangle(a, c3, c2);
}

}  // namespace

std::string_view PrimitiveName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Sphere:
      return "Sphere";
    case PrimitiveType::Cylinder:
      return "Cylinder";
    case PrimitiveType::Cube:
      return "Cube";
    case PrimitiveType::Plane:
      return "Plane";
    case PrimitiveType::Quad:
      return "Quad";
  }
  return "Mesh";
}

std::shared_ptr<Mesh> CreatePrimitiveMesh(PrimitiveType type, int roundSegments) {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetName(std::string(PrimitiveName(type)));
  roundSegments = std::max(roundSegments, 3);
  // Two rings are the minimum, since a single ring would be top and bottom row at once and lose
  // both triangles of each cell. 24 segments give 16 rings, 3 give 2.
  Builder b{*mesh, roundSegments, std::max(2, roundSegments * 2 / 3)};
  switch (type) {
    case PrimitiveType::Sphere:
      BuildSphere(b);
      break;
    case PrimitiveType::Cylinder:
      BuildCylinder(b);
      break;
    case PrimitiveType::Cube:
      BuildCube(b);
      break;
    case PrimitiveType::Plane:
      BuildPlane(b);
      break;
    case PrimitiveType::Quad:
      BuildQuad(b);
      break;
  }
  mesh->RecalculateBounds();
  return mesh;
}

std::shared_ptr<Mesh> SharedPrimitiveMesh(PrimitiveType type) {
  // Taken by reference so that the new mesh lands in the cache slot. The enumerator is the index,
  // so the array needs a slot for each primitive.
  std::shared_ptr<Mesh>& mesh = CurrentRenderState().primitives[static_cast<size_t>(type)];
  if (!mesh) mesh = CreatePrimitiveMesh(type);
  return mesh;
}

// The match is exact and case-sensitive, and `out` is untouched on failure. A new primitive must
// be added to this list as well as to the switches.
bool PrimitiveFromName(std::string_view name, PrimitiveType& out) {
  for (PrimitiveType type : {PrimitiveType::Sphere, PrimitiveType::Cylinder, PrimitiveType::Cube,
                             PrimitiveType::Plane, PrimitiveType::Quad})
    if (PrimitiveName(type) == name) {
      out = type;
      return true;
    }
  return false;
}

// Objects made here share the world's mesh of their primitive, so that many
// of them draw as one instanced draw.
SceneObject& CreatePrimitive(PrimitiveType type) {
  SceneObject& object = SceneObject::Create(std::string(PrimitiveName(type)));
  // The filter points at the cached mesh, so editing its vertices would change the other objects
  // that share it.
  object.AddComponent<MeshFilter>().sharedMesh = SharedPrimitiveMesh(type);
  object.AddComponent<MeshRenderer>().SetSharedMaterial(DefaultMaterial());
  return object;
}

}  // namespace engine
