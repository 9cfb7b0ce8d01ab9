/*
 * Places built-in primitives and a camera tagged as the main one, returning references so that a
 * test can adjust them further.
 */
#pragma once
// Small scenes for tests that draw: placed primitives and the main camera.
#include <memory>
#include <utility>

#include "engine/render/builtin_meshes.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/testing/headless_world.h"

namespace test_support {

inline engine::SceneObject& PlacePrimitive(engine::PrimitiveType type, engine::Vector3 position,
                                           engine::Vector3 scale, std::shared_ptr<engine::Material> material,
                                           engine::Vector3 euler = engine::Vector3(0)) {
  engine::SceneObject& o = engine::CreatePrimitive(type);
  o.transform().SetPosition(position);
  o.transform().SetEulerAngles(euler);
  o.transform().SetLocalScale(scale);
  // The renderer takes the shared pointer itself, so a caller that passes a copy can give several
  // primitives one material.
  o.GetComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(material));
  return o;
}

inline engine::Camera& AddMainCamera(engine::HeadlessWorld& w, engine::Vector3 position,
                                     engine::Vector3 euler) {
  engine::SceneObject& o = w.CreateObject("Camera");
  // The tag marks this camera as the main one; the object's name plays no part in that.
  o.SetTag(engine::kMainCameraTag);
  o.transform().SetPosition(position);
  o.transform().SetEulerAngles(euler);
  return o.AddComponent<engine::Camera>();
}

}  // namespace test_support
