/*
 * Keeps the render state's list of enabled cameras and converts points between world, viewport and
 * screen space. A camera joins the list when enabled and leaves it when disabled, and the static
 * lookups walk that list in order. Screen conversions only scale by the pixel size and leave the
 * rest to the viewport ones, which share one half-extent helper so that the two directions undo
 * each other. The type description at the end names the fields for reflection.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/reflect/type_builder.h"
#include "engine/render/render_state.h"
#include "engine/scene/scene_object.h"

namespace engine {

Camera* Camera::main() {
  for (const Ref<Camera>& ref : CurrentRenderState().cameras)
    if (Camera* c = ref.get(); c && c->isActiveAndEnabled() && c->CompareTag(kMainCameraTag)) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (const Ref<Camera>& ref : CurrentRenderState().cameras)
    if (Camera* c = ref.get(); c && c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

void Camera::OnEnable() {
  auto& cameras = CurrentRenderState().cameras;
  // Dropping this camera's old entry first keeps it listed once and moves a re-enabled camera to
  // the end, behind the others main() tries. Entries whose camera is gone are dropped too.
  std::erase_if(cameras, [this](const Ref<Camera>& r) { return !r || r.get() == this; });
  cameras.emplace_back(this);
}

void Camera::OnDisable() {
  std::erase_if(CurrentRenderState().cameras, [this](const Ref<Camera>& r) { return !r || r.get() == this; });
}

glm::mat4 Camera::worldToCameraMatrix() const {
  // Our cameras look along +Z; OpenGL's along −Z: flip z.
  return glm::scale(glm::mat4(1), Vector3(1, 1, -1)) * transform().worldToLocalMatrix();
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
  if (orthographic) {
    const float h = orthographicSize, w = orthographicSize * aspect;
    return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

namespace {
// Half the view's width and height at distance `z` in front of the camera.
Vector2 HalfExtent(const Camera& c, float z, float aspect) {
  // With a 60 degree field of view and z = 10, h is 10 * tan(30°), about 5.77. An orthographic
  // view ignores z.
  const float h = c.orthographic ? c.orthographicSize : z * std::tan(glm::radians(c.fieldOfView) * 0.5f);
  return {h * aspect, h};
}
}  // namespace

Vector3 Camera::WorldToViewportPoint(const Vector3& world, float aspect) const {
  const Vector3 local = transform().InverseTransformPoint(world);
  const Vector2 half = HalfExtent(*this, local.z, aspect);
  // A perspective view has no extent at z = 0, so the centre is answered instead of dividing by
  // zero.
  if (half.x == 0 || half.y == 0) return {0.5f, 0.5f, local.z};
  // With orthographicSize 5 and aspect 2, half is {10, 5}: local x = 5 gives 0.75 and local y = 0
  // gives 0.5.
  return {local.x / half.x * 0.5f + 0.5f, local.y / half.y * 0.5f + 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport, float aspect) const {
  const Vector2 half = HalfExtent(*this, viewport.z, aspect);
  const Vector3 local{(viewport.x - 0.5f) * 2 * half.x, (viewport.y - 0.5f) * 2 * half.y, viewport.z};
  return transform().TransformPoint(local);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world, Vector2 screenSize) const {
  const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1;
  const Vector3 v = WorldToViewportPoint(world, aspect);
  return {v.x * screenSize.x, v.y * screenSize.y, v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen, Vector2 screenSize) const {
  const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1;
  // A screen side of zero length maps to the middle of the view.
  const Vector3 v{screenSize.x > 0 ? screen.x / screenSize.x : 0.5f,
                  screenSize.y > 0 ? screen.y / screenSize.y : 0.5f, screen.z};
  return ViewportToWorldPoint(v, aspect);
}

}  // namespace engine

REFLECT_TYPE(engine::Camera, engine::Component) {
  using engine::Camera;
  type.Field("clearFlags", &Camera::clearFlags);
  type.Field("backgroundColor", &Camera::backgroundColor);
  type.Field("fieldOfView", &Camera::fieldOfView);
  type.Field("nearClipPlane", &Camera::nearClipPlane);
  type.Field("farClipPlane", &Camera::farClipPlane);
  type.Field("orthographic", &Camera::orthographic);
  type.Field("orthographicSize", &Camera::orthographicSize);
  type.Field("depth", &Camera::depth);
  type.Field("rect", &Camera::rect);
  type.Field("cullingMask", &Camera::cullingMask);
}
