// The world's sphere and cylinder drawn by ray casting look as fine meshes
// of the same shapes do (outline, shading, shadows, depth against other
// surfaces), squashed and turned, for perspective and orthographic cameras,
// with and without multisampling; and they are ray cast only where they can be.
#include "engine/render/ray_cast.h"

#include <gtest/gtest.h>

#include "engine/render/builtin_meshes.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/testing/headless_world.h"
#include "support/gl_test.h"
#include "support/golden_image.h"
#include "support/scene_objects.h"

namespace {

using namespace engine;
using test_support::AddMainCamera;
using test_support::PlacePrimitive;

constexpr int kWidth = 200, kHeight = 150;
constexpr int kHullTriangles = 12;
constexpr int kFineSegments = 96;

Camera& AddCamera(HeadlessWorld& w, Vector3 position, Vector3 euler) {
  Camera& camera = AddMainCamera(w, position, euler);
  camera.clearFlags = CameraClearFlags::SolidColor;
  camera.backgroundColor = {0.1f, 0.12f, 0.2f, 1};
  return camera;
}

struct Placement {
  const char* name;
  PrimitiveType type;
  Vector3 position, euler, scale;
  bool orthographic;
  int samples;
};

// A sphere or cylinder on a floor under the sun (shadows) and a point light,
// with a box pushed through it, so that the hit's depth and normal, the
// shadows it casts (on the floor and itself) and takes all show. `ownMesh`: the shape is a fine mesh of its
// own (drawn as triangles).
class RayCastTest : public test_support::GlTest {
 protected:
  static RgbaImage DrawShape(const Placement& c, bool ownMesh, int& triangles, int& shadowTriangles);
};

RgbaImage RayCastTest::DrawShape(const Placement& c, bool ownMesh, int& triangles, int& shadowTriangles) {
  HeadlessWorld w;
  Camera& camera = AddCamera(w, {0, 3, -6}, {25, 0, 0});
  camera.orthographic = c.orthographic;
  camera.orthographicSize = 2.2f;
  camera.fieldOfView = 45;
  SceneObject& sun = w.CreateObject("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  Light& light = sun.AddComponent<Light>();
  light.type = LightType::Directional;
  light.shadows = LightShadows::Soft;
  light.shadowStrength = 0.8f;
  SceneObject& lamp = w.CreateObject("Lamp");
  lamp.transform().SetPosition({-1.5f, 1.5f, -1});
  Light& point = lamp.AddComponent<Light>();
  point.type = LightType::Point;
  point.color = {0.4f, 0.6f, 1, 1};
  point.range = 5;
  PlacePrimitive(PrimitiveType::Plane, {0, 0, 0}, {1, 1, 1}, LitMaterial({0.5f, 0.6f, 0.5f, 1}, 0));
  SceneObject& shape =
      PlacePrimitive(c.type, c.position, c.scale, LitMaterial({1, 0.4f, 0.3f, 1}, 0.7f), c.euler);
  if (ownMesh) shape.GetComponent<MeshFilter>()->sharedMesh = CreatePrimitiveMesh(c.type, kFineSegments);
  PlacePrimitive(PrimitiveType::Cube, c.position + Vector3(0.6f, 0, 0), {0.5f, 0.5f, 1.6f},
                 LitMaterial({0.9f, 0.9f, 0.3f, 1}, 0.2f), {0, 30, 0});
  w.Step();
  RgbaImage image = RenderFrame(w.world(), kWidth, kHeight, c.samples);
  triangles = w->Service<SceneRenderer>().stats().triangles;
  shadowTriangles = w->Service<SceneRenderer>().stats().shadowTriangles;
  return image;
}

TEST_F(RayCastTest, LooksLikeAFineMeshOfTheShape) {
  constexpr PrimitiveType kSphere = PrimitiveType::Sphere, kCylinder = PrimitiveType::Cylinder;
  const Placement cases[] = {
      {"round sphere", kSphere, {0, 1, 0}, {0, 0, 0}, Vector3(1.6f), false, 4},
      {"squashed and turned sphere", kSphere, {0, 1, 0}, {20, 35, -15}, {2.2f, 0.7f, 1.4f}, false, 4},
      {"near and tall sphere", kSphere, {0.3f, 1.2f, -2.5f}, {0, 0, 10}, {0.8f, 1.9f, 0.8f}, false, 4},
      {"orthographic sphere", kSphere, {0, 1, 0}, {10, -40, 0}, {1.8f, 0.9f, 1.2f}, true, 4},
      {"sphere, one sample per pixel", kSphere, {0, 1, 0}, {0, 20, 0}, {1.6f, 1.1f, 1.6f}, false, 1},
      {"upright cylinder", kCylinder, {0, 1, 0}, {0, 0, 0}, {1.2f, 0.8f, 1.2f}, false, 4},
      {"cylinder lying turned", kCylinder, {0, 0.8f, 0}, {0, 35, 90}, {1, 0.9f, 1}, false, 4},
      {"tall shaft, ends showing",
       kCylinder,
       {-0.5f, 1.4f, 0.5f},
       {15, 0, -10},
       {0.5f, 1.3f, 0.5f},
       false,
       4},
      {"squashed disc", kCylinder, {0, 1, 0}, {25, 20, 0}, {2, 0.15f, 1.4f}, false, 4},
      {"orthographic cylinder", kCylinder, {0, 1, 0}, {-20, 30, 0}, {1, 0.7f, 1}, true, 4},
      {"cylinder, one sample per pixel", kCylinder, {0, 1, 0}, {10, 0, 20}, {1, 0.8f, 1}, false, 1},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.name);
    int rayTriangles = 0, meshTriangles = 0, rayShadow = 0, meshShadow = 0;
    const RgbaImage ray = DrawShape(c, false, rayTriangles, rayShadow);
    const RgbaImage mesh = DrawShape(c, true, meshTriangles, meshShadow);
    // The ray-cast shape is its box, in the view and in the sun's map; the
    // mesh its triangles (the floor and the box are in both).
    const int fine = static_cast<int>(CreatePrimitiveMesh(c.type, kFineSegments)->triangleCount());
    EXPECT_EQ(meshTriangles - rayTriangles, fine - kHullTriangles);
    EXPECT_EQ(meshShadow - rayShadow, fine - kHullTriangles);
    EXPECT_TRUE(test_support::ImagesMatch(ray, mesh));
  }
}

// What cannot be drawn the same way stays a mesh: the camera inside the
// shape's box or the shape across the near plane (the box's front would be
// cut away), blended, cut-out, two-sided and textured shapes, and small ones
// (a few coarse triangles). A mesh of the scene's own is never ray cast.
TEST_F(RayCastTest, OnlyWhatLooksTheSameIsRayCast) {
  struct Case {
    const char* name;
    PrimitiveType type;
    float depth;  // of the shape's centre before the camera
    float scale;  // of the shape
    void (*setUp)(SceneObject& ball, Material& material);
    bool rayCast;
  };
  const auto none = [](SceneObject&, Material&) {};
  constexpr PrimitiveType kSphere = PrimitiveType::Sphere, kCylinder = PrimitiveType::Cylinder;
  const Case cases[] = {
      {"large and opaque", kSphere, 4, 1, none, true},
      {"large cylinder", kCylinder, 4, 1, none, true},
      {"small cylinder", kCylinder, 60, 0.5f, none, false},
      {"cylinder across the near plane", kCylinder, 0.8f, 0.5f, none, false},
      {"blended cylinder", kCylinder, 4, 1, [](SceneObject&, Material& m) { m.SetFloat("_Mode", 2); }, false},
      {"small", kSphere, 60, 1, none, false},
      {"camera inside its box", kSphere, 0.4f, 1.5f, none, false},
      {"across the near plane", kSphere, 0.6f, 0.5f, none, false},
      {"blended", kSphere, 4, 1, [](SceneObject&, Material& m) { m.SetFloat("_Mode", 2); }, false},
      {"cut-out", kSphere, 4, 1, [](SceneObject&, Material& m) { m.SetFloat("_Mode", 1); }, false},
      {"two-sided", kSphere, 4, 1,
       [](SceneObject&, Material& m) { m.shaderName = "Particles/Standard Unlit"; }, false},
      {"textured", kSphere, 4, 1,
       [](SceneObject&, Material& m) { m.SetMainTexture(std::make_shared<Texture2D>(2, 2)); }, false},
      {"own mesh", kSphere, 4, 1,
       [](SceneObject& ball, Material&) {
         ball.GetComponent<MeshFilter>()->sharedMesh = CreatePrimitiveMesh(PrimitiveType::Sphere);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld w;
    AddCamera(w, {0, 0, 0}, {0, 0, 0});
    auto material = LitMaterial(Color::White(), 0.2f);
    SceneObject& ball = PlacePrimitive(c.type, {0, 0, c.depth}, Vector3(c.scale), material);
    c.setUp(ball, *material);
    w.Step();
    RenderFrame(w.world(), 640, 360);
    const int triangles = w->Service<SceneRenderer>().stats().triangles;
    if (c.rayCast) EXPECT_EQ(triangles, kHullTriangles);
    else EXPECT_GT(triangles, kHullTriangles);
  }
}

TEST(RayCastVisibleFromOutside, NeedsAnInvertiblePlacementAndTheCameraOutsideTheBox) {
  struct Case {
    const char* name;
    RayShape shape;
    glm::mat4 model;
    Vector3 camera;
    bool perspective;
    bool expected;
  };
  const glm::mat4 squashed = glm::scale(glm::mat4(1), Vector3(4, 0.5f, 4));
  constexpr RayShape kSphere = RayShape::Sphere, kCylinder = RayShape::Cylinder;
  const Case cases[] = {
      {"camera far away", kSphere, glm::mat4(1), {0, 0, -5}, true, true},
      {"camera inside the box, outside the sphere", kSphere, glm::mat4(1), {0.55f, 0.55f, 0}, true, false},
      {"inside the squashed box", kSphere, squashed, {1.5f, 0.2f, 1.5f}, true, false},
      {"above the squashed box", kSphere, squashed, {1.5f, 0.5f, 1.5f}, true, true},
      {"orthographic, wherever the camera is", kSphere, glm::mat4(1), {0, 0, 0}, false, true},
      {"flattened to nothing", kSphere, glm::scale(glm::mat4(1), Vector3(1, 0, 1)), {0, 0, -5}, true, false},
      {"just above the cylinder's end, inside its box", kCylinder, glm::mat4(1), {0, 1.05f, 0}, true, false},
      {"above the cylinder's box", kCylinder, glm::mat4(1), {0, 1.1f, 0}, true, true},
      {"where the sphere's box would end", kCylinder, glm::mat4(1), {0, 0.6f, 0}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RayCastVisibleFromOutside(c.shape, c.model, c.camera, c.perspective), c.expected);
  }
}

}  // namespace
