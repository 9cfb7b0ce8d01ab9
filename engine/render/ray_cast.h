#pragma once
// The world's shared sphere and cylinder drawn by ray casting: a box around
// the shape is drawn instead of its triangles, and each fragment of the box
// finds where the eye's ray meets the shape (the same lighting, fog and
// shadows as a mesh follow from the hit's position and normal; the depth is
// the hit's). Any placement works, so squashed and stretched shapes too. A
// software renderer sets up 12 triangles instead of up to 720 in the
// submitting thread, and a tall shaft's few box faces instead of its many
// long side triangles (binned into every tile they cross); the fragments
// cost a little more, on its worker threads.
//
// The shadow map ray casts them too, along the sun's parallel rays, with the
// meshes' depth bias. Only what looks the same is ray cast: opaque, single-sided, untextured
// shapes, large enough on the target that their mesh would be fine (small
// ones are a few coarse triangles anyway, and where two ray-cast surfaces
// cross, the line is not multisampled: the hit's depth is the pixel's), seen
// from outside their box and wholly beyond the near plane.
#include <memory>

#include <glm/mat4x4.hpp>

#include "engine/core/types.h"
#include "engine/render/mesh.h"

namespace engine {

enum class RayShape : int { Sphere = 0, Cylinder = 1 };  // as the shader numbers them

// How far the box reaches beyond the shape (in the shape's own units, where
// the sphere's radius is 0.5): a margin around the outline, so that its
// pixels' fragments exist to be partly covered.
inline constexpr float kRayHullMargin = 0.0625f;
// The smallest size on the target (half the largest scale, in pixels) drawn
// by ray casting: where the mesh would take more than 12 segments round.
inline constexpr float kRayCastMinRadiusPixels = 14.0f;
// The same in the sun's shadow map (texels), where the outline may be
// coarser and crossings do not show: where the mesh would take more than 6.
inline constexpr float kShadowRayCastMinRadiusTexels = 11.0f;

// Half the shape's size in its own space: the sphere's 0.5 each way, the
// cylinder's 0.5 round and 1 along its axis.
Vector3 RayShapeExtent(RayShape shape);
// The box drawn for a ray-cast shape: its extent and margin (a mesh of its
// own, so that it never batches with the world's cube).
std::shared_ptr<Mesh> CreateRayHull(RayShape shape);

// Whether the shape placed by `model` can be ray cast for a camera at
// `cameraPosition` (perspective) or looking along it (orthographic): the
// placement can be inverted and the camera is outside the shape's box.
bool RayCastVisibleFromOutside(RayShape shape, const glm::mat4& model, const Vector3& cameraPosition,
                               bool perspective);

}  // namespace engine
