#pragma once
// The built-in meshes, in the sizes scene data is authored for:
//   Cube      1 × 1 × 1, centred; 4 vertices per face for flat normals
//   Sphere    radius 0.5, 24 segments round, 16 from pole to pole
//   Cylinder  radius 0.5, height 2 along Y, centred; 24 segments, capped
//   Plane     10 × 10 on XZ facing +Y, 10 × 10 cells
//   Quad      1 × 1 on XY facing −Z (towards a camera looking along +Z)
// Texture coordinates run 0..1 over each face (the sphere's and the
// cylinder's side wrap once around).
#include <memory>
#include <string_view>

#include "engine/render/mesh.h"

namespace engine {

class SceneObject;

enum class PrimitiveType : uint8_t { Sphere, Cylinder, Cube, Plane, Quad };

std::string_view PrimitiveName(PrimitiveType type);

inline constexpr int kRoundSegments = 24;

// A new mesh of the primitive, named after it, with its bounds computed.
// Callers that draw many of one primitive share the one they made.
// `roundSegments` sets the sphere's and the cylinder's detail (the sphere
// has two thirds as many from pole to pole); the renderer draws coarser
// ones for objects that are small on screen.
std::shared_ptr<Mesh> CreatePrimitiveMesh(PrimitiveType type, int roundSegments = kRoundSegments);

// The world's shared mesh of the primitive (made once per world).
std::shared_ptr<Mesh> SharedPrimitiveMesh(PrimitiveType type);
// The primitive of that name ("Cube", ...), false when there is none.
bool PrimitiveFromName(std::string_view name, PrimitiveType& out);

// A new scene object named after the primitive with a MeshFilter holding its
// mesh and a MeshRenderer drawing it with the world's default material.
SceneObject& CreatePrimitive(PrimitiveType type);

}  // namespace engine
