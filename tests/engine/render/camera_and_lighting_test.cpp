/*
 * Checks how the current world supplies its main camera, its render settings and its sun, and how
 * a camera converts between world, viewport and screen. The lookups take no world argument: they
 * answer for the headless world alive at that moment, so each test creates one first. Enabling,
 * disabling and destroying objects then changes what the same lookup returns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {

Camera& MakeCamera(HeadlessWorld& h, const char* name, bool main) {
  SceneObject& o = h.CreateObject(name);
  if (main) o.SetTag(kMainCameraTag);
  return o.AddComponent<Camera>();
}

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMain) {
  HeadlessWorld h;
  EXPECT_EQ(Camera::main(), nullptr);
  MakeCamera(h, "Minimap", false);
  Camera& first = MakeCamera(h, "Theme 1", true);
  Camera& second = MakeCamera(h, "Theme 2", true);
  EXPECT_EQ(Camera::main(), &first);
  first.gameObject().SetActive(false);  // a theme's camera rig hidden
  EXPECT_EQ(Camera::main(), &second);
  first.gameObject().SetActive(true);  // enabled again: now after the second
  EXPECT_EQ(Camera::main(), &second);
  // The re-enabled camera takes over once the second is gone. The list still counts two because it
  // includes the untagged minimap camera.
  h->objects().DestroyImmediate(second.gameObject());
  EXPECT_EQ(Camera::main(), &first);
  EXPECT_EQ(Camera::allCameras().size(), 2u);
  {
    // A second world hides the first while both are alive, so the outer world's tagged camera must
    // not be found here.
    HeadlessWorld other;
    EXPECT_EQ(Camera::main(), nullptr);
  }
}

TEST(Camera, ScreenAndWorldPointsRoundTrip) {
  HeadlessWorld h;
  Camera& cam = MakeCamera(h, "Cam", true);
  cam.fieldOfView = 90;  // half height = distance
  const Vector2 screen{1080, 1920};
  const Vector3 centre = cam.WorldToScreenPoint({0, 0, 10}, screen);
  EXPECT_NEAR(centre.x, 540, 1e-3);
  EXPECT_NEAR(centre.y, 960, 1e-3);
  EXPECT_NEAR(centre.z, 10, 1e-5);
  const Vector3 top = cam.WorldToScreenPoint({0, 10, 10}, screen);
  // At distance 10 the half height is 10, so this point lies on the upper edge. Screen y therefore
  // grows upwards, from 0 at the bottom to 1920.
  EXPECT_NEAR(top.y, 1920, 1e-2);

  cam.transform().SetPosition({3, 1, -5});
  cam.transform().SetEulerAngles({0, 30, 0});
  const Vector3 world{2, 4, 7};
  // The screen point's z carries the distance from the camera, without which the way back would be
  // ambiguous.
  const Vector3 back = cam.ScreenToWorldPoint(cam.WorldToScreenPoint(world, screen), screen);
  EXPECT_NEAR(glm::distance(back, world), 0, 1e-3);

  cam.orthographic = true;
  cam.transform().SetPosition({0, 0, 0});
  cam.transform().SetEulerAngles({0, 0, 0});
  // The default orthographic size is a half height of 5, so y = 5 reaches the viewport's edge at
  // 1. With aspect 0.5 the half width is 2.5, which the next check uses.
  EXPECT_NEAR(cam.WorldToViewportPoint({0, 5, 3}, 0.5f).y, 1, 1e-5);
  EXPECT_NEAR(cam.WorldToViewportPoint({2.5f, 0, 3}, 0.5f).x, 1, 1e-5);

  // OpenGL camera space: the point in front lies on −Z.
  cam.transform().SetPosition({0, 0, -10});
  const glm::vec4 eye = cam.worldToCameraMatrix() * glm::vec4(0, 0, 0, 1);
  EXPECT_NEAR(eye.z, -10, 1e-5);
}

TEST(RenderSettings, BelongToTheWorldAndStartFromDefaults) {
  {
    HeadlessWorld h;
    RenderSettingsData& s = RenderSettings::Current();
    EXPECT_FALSE(s.fog);
    s.fog = true;
    s.fogColor = {0.1f, 0.2f, 0.3f, 1};
    s.fogDensity = 0.02f;
    s.ambientLight = {0.5f, 0.5f, 0.5f, 1};
    EXPECT_TRUE(RenderSettings::Current().fog);
  }
  HeadlessWorld next;
  EXPECT_FALSE(RenderSettings::Current().fog);
  EXPECT_FLOAT_EQ(RenderSettings::Current().fogDensity, 0.01f);
}

TEST(RenderSettings, SunIsTheSetLightElseTheBrightestDirectionalOne) {
  HeadlessWorld h;
  EXPECT_EQ(RenderSettings::Sun(), nullptr);
  auto light = [&](const char* name, LightType type, float intensity) -> Light& {
    Light& l = h.CreateObject(name).AddComponent<Light>();
    l.type = type;
    l.intensity = intensity;
    return l;
  };
  // The strongest light of all is a point light, so picking by intensity alone would fail.
  light("Lamp", LightType::Point, 5);
  Light& dim = light("Dim", LightType::Directional, 0.5f);
  Light& bright = light("Bright", LightType::Directional, 1.5f);
  EXPECT_EQ(RenderSettings::Sun(), &bright);
  bright.SetEnabled(false);
  EXPECT_EQ(RenderSettings::Sun(), &dim);

  RenderSettings::Current().sun = &bright;  // a set sun counts even when off
  EXPECT_EQ(RenderSettings::Sun(), &bright);
  bright.color = {1, 0.9f, 0.8f, 1};  // a theme's lighting sets its colour
  EXPECT_EQ(RenderSettings::Sun()->color, (Color{1, 0.9f, 0.8f, 1}));
  // Destroying the light that was set as sun must bring back the search, which finds the dim one.
  h->objects().DestroyImmediate(bright.gameObject());
  EXPECT_EQ(RenderSettings::Sun(), &dim);
}

}  // namespace
}  // namespace engine
