// The scene renderer on Mesa's software renderer: a lit scene against its
// golden image, instancing, uploads, and cameras' viewports and order.
#include <gtest/gtest.h>

#include "engine/particles/particle_system.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/camera.h"
#include "engine/render/gpu_cache.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particle_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/testing/headless_world.h"
#include "support/gl_test.h"
#include "support/golden_image.h"
#include "support/scene_objects.h"

namespace {

using namespace engine;
using test_support::AddMainCamera;
using test_support::PlacePrimitive;

const std::filesystem::path kGolden = std::filesystem::path(TEST_SOURCE_DIR) / "engine/graphics/golden";

std::shared_ptr<Material> Lit(Color color, float glossiness = 0.2f) {
  auto m = std::make_shared<Material>();
  m->SetColor(color);
  m->SetFloat("_Glossiness", glossiness);
  return m;
}

// A run-like scene: a row of tiles in two colours, a glossy ball with a
// glow, pins, a see-through sphere, a checkered cut-out sign, a point light,
// the sun's soft shadows, sky, fog and a burst of particles.
void BuildLitScene(HeadlessWorld& w) {
  RenderSettingsData& settings = RenderSettings::Current();
  settings.ambientLight = {0.36f, 0.40f, 0.50f, 1};
  settings.fog = true;
  settings.fogMode = FogMode::Linear;
  settings.fogStartDistance = 12;
  settings.fogEndDistance = 45;
  settings.fogColor = settings.skyHorizonColor;
  Camera& camera = AddMainCamera(w, {0, 4.2f, -8}, {22, 0, 0});
  camera.clearFlags = CameraClearFlags::Skybox;
  camera.fieldOfView = 55;

  SceneObject& sun = w.CreateObject("Sun");
  sun.transform().SetEulerAngles({48, -35, 0});
  Light& light = sun.AddComponent<Light>();
  light.type = LightType::Directional;
  light.color = {1, 0.95f, 0.85f, 1};
  light.shadows = LightShadows::Soft;
  light.shadowStrength = 0.8f;

  PlacePrimitive(PrimitiveType::Plane, {0, -0.01f, 10}, {3, 1, 4}, Lit({0.42f, 0.62f, 0.45f, 1}, 0));
  auto tileA = Lit({0.95f, 0.78f, 0.30f, 1}, 0.4f);
  auto tileB = Lit({0.30f, 0.62f, 0.95f, 1}, 0.4f);
  for (int i = 0; i < 12; ++i)
    PlacePrimitive(PrimitiveType::Cube, {(i % 3 - 1) * 0.9f, 0.15f, i * 2.2f}, {1.6f, 0.3f, 1.6f},
                   i % 2 ? tileB : tileA);

  auto ballMaterial = Lit({1, 0.35f, 0.25f, 1}, 0.75f);
  ballMaterial->SetColor("_EmissionColor", {0.12f, 0.02f, 0, 1});
  PlacePrimitive(PrimitiveType::Sphere, {0, 1.3f, 2.2f}, Vector3(1), ballMaterial);
  auto pin = Lit({0.97f, 0.97f, 0.97f, 1}, 0.6f);
  for (int i = 0; i < 3; ++i)
    PlacePrimitive(PrimitiveType::Cylinder, {-0.6f + 0.6f * i, 0.6f, 9}, {0.3f, 0.3f, 0.3f}, pin);

  auto glass = Lit({0.35f, 0.8f, 1, 0.45f}, 0.9f);
  glass->SetFloat("_Mode", 2);
  PlacePrimitive(PrimitiveType::Sphere, {2.1f, 1, 5}, Vector3(1.3f), glass);

  auto checker = std::make_shared<Texture2D>(8, 8);
  checker->filterMode = FilterMode::Point;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      checker->SetPixel(
          x, y, (x + y) % 2 ? Color{1, 1, 1, 1} : Color{0.15f, 0.15f, 0.2f, (x == 0 || y == 7) ? 0.f : 1.f});
  auto sign = Lit(Color::White());
  sign->SetMainTexture(checker);
  sign->SetFloat("_Mode", 1);
  PlacePrimitive(PrimitiveType::Cube, {-2.3f, 1.1f, 4}, {1.2f, 1.2f, 0.1f}, sign)
      .transform()
      .SetEulerAngles({0, -25, 0});

  SceneObject& lamp = w.CreateObject("Lamp");
  lamp.transform().SetPosition({1.2f, 1.2f, 6.5f});
  Light& point = lamp.AddComponent<Light>();
  point.type = LightType::Point;
  point.color = {1, 0.3f, 0.8f, 1};
  point.intensity = 2.5f;
  point.range = 5;

  SceneObject& burst = w.CreateObject("Burst");
  burst.transform().SetPosition({-1, 0.4f, 2.5f});
  burst.transform().SetEulerAngles({-90, 0, 0});
  ParticleSystem& particles = burst.AddComponent<ParticleSystem>();
  particles.playOnAwake = false;
  particles.useAutoRandomSeed = false;
  particles.randomSeed = 7;
  particles.startSpeed = {1.5f, 3};
  particles.startSize = {0.15f, 0.35f};
  particles.startColor = {1, 0.85f, 0.4f, 0.9f};
  particles.startLifetime = ParticleRange::Constant(3);
  burst.AddComponent<ParticleSystemRenderer>();
  particles.Emit(40);
  particles.Advance(0.25f);
}

class LitSceneTest : public test_support::GlTest {};

TEST_F(LitSceneTest, MatchesGoldenImage) {
  HeadlessWorld w;
  BuildLitScene(w);
  w.Step();
  EXPECT_TRUE(test_support::MatchesGolden(RenderFrame(w.world(), 480, 320), kGolden / "lit_scene.png"));
}

TEST_F(LitSceneTest, RepeatedMeshesDrawInstancedAndUploadOnce) {
  HeadlessWorld w;
  AddMainCamera(w, {0, 10, -10}, {40, 0, 0});
  auto shared = Lit({0.8f, 0.8f, 0.8f, 1});
  for (int i = 0; i < 60; ++i) {
    SceneObject& tile =
        PlacePrimitive(PrimitiveType::Cube, {(i % 10) - 5.f, 0, i / 10 * 1.5f}, Vector3(0.8f), shared);
    // Per-object colours go through property blocks and keep the batch.
    MaterialPropertyBlock block;
    block.SetColor(ShaderIds::Color(), {i / 60.f, 0.5f, 1, 1});
    tile.GetComponent<MeshRenderer>()->SetPropertyBlock(block);
  }
  w.Step();
  RenderFrame(w.world(), 160, 120);
  SceneRenderer& renderer = w->Service<SceneRenderer>();
  EXPECT_EQ(renderer.stats().drawCalls, 1);
  EXPECT_EQ(renderer.stats().instances, 60);
  const uint64_t uploads = renderer.cache().uploads();
  EXPECT_GE(uploads, 1u);
  w.Step();
  RenderFrame(w.world(), 160, 120);
  EXPECT_EQ(renderer.cache().uploads(), uploads);
  // An edited mesh goes up again; a destroyed one is let go.
  auto mesh = CreatePrimitiveMesh(PrimitiveType::Cube);
  SceneObject& own = PlacePrimitive(PrimitiveType::Cube, {0, 2, 0}, Vector3(1), shared);
  own.GetComponent<MeshFilter>()->sharedMesh = mesh;
  RenderFrame(w.world(), 160, 120);
  EXPECT_EQ(renderer.cache().uploads(), uploads + 1);
  mesh->MarkChanged();
  RenderFrame(w.world(), 160, 120);
  EXPECT_EQ(renderer.cache().uploads(), uploads + 2);
  const size_t meshes = renderer.cache().meshCount();
  w->objects().DestroyImmediate(own);
  mesh.reset();
  renderer.cache().Sweep();
  EXPECT_EQ(renderer.cache().meshCount(), meshes - 1);
}

TEST_F(LitSceneTest, CamerasDrawInDepthOrderIntoTheirViewports) {
  HeadlessWorld w;
  Camera& back = AddMainCamera(w, {0, 0, -5}, {0, 0, 0});
  back.backgroundColor = {1, 0, 0, 1};
  back.depth = 0;
  Camera& front = AddMainCamera(w, {0, 0, -5}, {0, 0, 0});
  front.backgroundColor = {0, 0, 1, 1};
  front.rect = {0.5f, 0, 0.5f, 1};
  front.depth = 1;
  // The deeper camera draws last, whatever the order of enabling.
  w.Step();
  engine::RgbaImage image = RenderFrame(w.world(), 100, 50, 1);
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 100 + static_cast<size_t>(x)) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(pixel(10, 25), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(pixel(90, 25), (std::array<int, 3>{0, 0, 255}));
  front.depth = -1;
  image = RenderFrame(w.world(), 100, 50, 1);
  EXPECT_EQ(pixel(90, 25), (std::array<int, 3>{255, 0, 0}));
}

// The built-in sphere is drawn coarser the smaller it is on the target
// (large opaque ones are ray cast: engine/render/ray_cast.h); a mesh of
// the scene's own is drawn as it is; the shadow map takes the coarse sphere
// where the target draws the ray-cast one.
TEST_F(LitSceneTest, SmallRoundPrimitivesDrawWithFewerTriangles) {
  struct Case {
    float depth;
    bool ownMesh;
    bool blended;   // never ray cast
    int triangles;  // 24 segments: 720, 16: 288, 12: 168, 6: 36; ray cast: its box's 12
  };
  for (const Case& c : {Case{3, false, true, 720}, Case{8, false, true, 288}, Case{3, false, false, 12},
                        Case{8, false, false, 12}, Case{20, false, false, 168}, Case{60, false, false, 36},
                        Case{60, true, false, 720}}) {
    SCOPED_TRACE(testing::Message() << c.depth << (c.blended ? " blended" : ""));
    HeadlessWorld w;
    AddMainCamera(w, {0, 0, 0}, {0, 0, 0}).clearFlags = CameraClearFlags::SolidColor;
    auto material = Lit(Color::White());
    if (c.blended) material->SetFloat("_Mode", 2);
    SceneObject& ball = PlacePrimitive(PrimitiveType::Sphere, {0, 0, c.depth}, Vector3(1), material);
    if (c.ownMesh) ball.GetComponent<MeshFilter>()->sharedMesh = CreatePrimitiveMesh(PrimitiveType::Sphere);
    w.Step();
    RenderFrame(w.world(), 640, 360);
    EXPECT_EQ(w->Service<SceneRenderer>().stats().triangles, c.triangles);
  }
  HeadlessWorld w;
  AddMainCamera(w, {0, 0, 0}, {0, 0, 0}).clearFlags = CameraClearFlags::SolidColor;
  PlacePrimitive(PrimitiveType::Sphere, {0, 0, 3}, Vector3(1), Lit(Color::White()));
  SceneObject& sun = w.CreateObject("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  Light& light = sun.AddComponent<Light>();
  light.type = LightType::Directional;
  light.shadows = LightShadows::Soft;
  w.Step();
  RenderFrame(w.world(), 640, 360);
  const SceneRenderStats& stats = w->Service<SceneRenderer>().stats();
  EXPECT_EQ(stats.triangles, 12);
  EXPECT_GT(stats.shadowTriangles, 0);
  EXPECT_LT(stats.shadowTriangles, 720);
}

}  // namespace

// A single-sided surface casts its shadow from the side it shows, as it is
// drawn: a square facing the sun shades the ground, one turned away does
// not (the sun's map holds the faces turned towards it).
TEST_F(LitSceneTest, SingleSidedSurfacesCastFromTheirFrontOnly) {
  constexpr int kWidth = 320, kHeight = 240;
  auto brightness = [](const RgbaImage& image, Vector3 screen) {
    const int x = static_cast<int>(screen.x), y = kHeight - 1 - static_cast<int>(screen.y);
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
    return p[0] + p[1] + p[2];
  };
  for (bool facingSun : {true, false}) {
    SCOPED_TRACE(facingSun ? "facing the sun" : "turned away");
    HeadlessWorld w;
    Camera& camera = AddMainCamera(w, {0, 8, 0}, {90, 0, 0});
    camera.clearFlags = CameraClearFlags::SolidColor;
    SceneObject& sun = w.CreateObject("Sun");
    sun.transform().SetEulerAngles({45, 0, 0});
    Light& light = sun.AddComponent<Light>();
    light.type = LightType::Directional;
    light.shadows = LightShadows::Hard;
    light.shadowStrength = 1;
    PlacePrimitive(PrimitiveType::Plane, {0, 0, 0}, {2, 1, 2}, Lit({0.6f, 0.6f, 0.6f, 1}, 0));
    // The quad faces −Z; a quarter turn about X points it up, towards the sun.
    PlacePrimitive(PrimitiveType::Quad, {0, 1.5f, 0}, Vector3(1), Lit(Color::White(), 0))
        .transform()
        .SetEulerAngles({facingSun ? 90.f : -90.f, 0, 0});
    w.Step();
    const RgbaImage image = RenderFrame(w.world(), kWidth, kHeight);
    const Vector2 size(kWidth, kHeight);
    // The sun shines along +Z at 45°: the shadow falls 1.5 further on.
    const int shaded = brightness(image, camera.WorldToScreenPoint({0, 0, 1.5f}, size));
    const int open = brightness(image, camera.WorldToScreenPoint({0, 0, -2.5f}, size));
    if (facingSun) EXPECT_LT(shaded, open * 3 / 4);
    else EXPECT_EQ(shaded, open);
  }
}
