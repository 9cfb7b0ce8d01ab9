#pragma once
// The world's shared sphere drawn by ray casting: a box around it is drawn
// instead of its triangles, and each fragment of the box finds where the
// eye's ray meets the sphere (the same lighting, fog and shadows as a mesh
// follow from the hit's position and normal; the depth is the hit's). Any
// placement works, so squashed and stretched spheres too. A software
// renderer sets up 12 triangles instead of up to 720 in the submitting
// thread; the fragments cost a little more, on its worker threads.
//
// Only what looks the same is ray cast: opaque, single-sided, untextured
// spheres, large enough on the target that their mesh would be fine (small
// ones are a few coarse triangles anyway, and where two ray-cast surfaces
// cross, the line is not multisampled: the hit's depth is the pixel's), seen
// from outside their box and wholly beyond the near plane.
#include <memory>
#include <string>

#include <glm/mat4x4.hpp>

#include "engine/core/types.h"
#include "engine/render/mesh.h"

namespace engine {

// The box's half size in the sphere's space (radius 0.5): a margin around
// the rim, so that its pixels' fragments exist to be partly covered.
inline constexpr float kRayHullScale = 1.125f;
// The smallest radius on the target (pixels) drawn by ray casting.
inline constexpr float kRaySphereMinRadiusPixels = 15.0f;

// The box drawn for a ray-cast sphere (a cube of side 1, scaled by the
// shader; a mesh of its own, so it never batches with the world's cube).
std::shared_ptr<Mesh> CreateRaySphereHull();
// The scene program's switches for its ray-cast variant.
std::string RaySphereDefines();

// Whether the sphere placed by `model` can be ray cast for a camera at
// `cameraPosition` (perspective) or looking along it (orthographic): the
// placement can be inverted and the camera is outside the box.
bool RaySphereVisibleFromOutside(const glm::mat4& model, const Vector3& cameraPosition, bool perspective);

}  // namespace engine
