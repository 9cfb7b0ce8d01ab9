#pragma once
// Cameras: where the scene is seen from. A camera looks along its object's
// +Z with +Y up. Screen points are in pixels from the bottom-left corner,
// with z the distance in front of the camera; viewport points are the same
// in 0..1.
//
// Camera::main() is the first enabled camera (in the order they were
// enabled) whose object is tagged "MainCamera".
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/types.h"
#include "engine/scene/component.h"

namespace engine {

enum class CameraClearFlags : uint8_t { Skybox, SolidColor, Depth, Nothing };

inline constexpr const char* kMainCameraTag = "MainCamera";

class Camera : public ComponentOf<Camera> {
 public:
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.192f, 0.302f, 0.475f, 1};
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  float depth = 0;             // cameras draw in increasing depth
  // The part of the target the camera draws into: x, y, width, height as
  // fractions of it, from the bottom-left corner.
  Vector4 rect{0, 0, 1, 1};
  int cullingMask = -1;  // layers drawn (bit per layer)

  static Camera* main();
  // Enabled cameras, in the order they were enabled.
  static std::vector<Camera*> allCameras();

  // World to camera space for OpenGL (right-handed, looking down −Z).
  glm::mat4 worldToCameraMatrix() const;
  glm::mat4 projectionMatrix(float aspect) const;

  Vector3 WorldToViewportPoint(const Vector3& world, float aspect) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport, float aspect) const;
  Vector3 WorldToScreenPoint(const Vector3& world, Vector2 screenSize) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen, Vector2 screenSize) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
