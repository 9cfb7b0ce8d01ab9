/*
 * Builds the opening view in code: a camera and a sun, a zigzag row of tiles with three pins at
 * its end, a mesh and material for the ball, and a title canvas. The ball object belongs to the
 * caller and is only dressed here; the other objects are created on the spot. The bounce count
 * arrives as a pointer, which a small label component compares each frame with the number it last
 * wrote, so the text is rebuilt only after a change.
 */
#include "game/boot/boot_view.h"

#include <memory>
#include <string>

#include "engine/render/builtin_meshes.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"
#include "game/screens/screen_ui.h"

namespace bouncer {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// Creates a primitive and replaces its material. The material is shared, not copied per shape, so
// a later change to it shows on every shape that uses it. The call relies on the primitive coming
// with a mesh renderer.
SceneObject& Shape(engine::PrimitiveType type, Vector3 position, Vector3 scale,
                   std::shared_ptr<engine::Material> material) {
  SceneObject& o = engine::CreatePrimitive(type);
  o.transform().SetPosition(position);
  o.transform().SetLocalScale(scale);
  o.GetComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(material));
  return o;
}

}  // namespace

// `shown_` starts at -1, so a count of 0 still gets written the first time, as "0 bounces so far";
// a count of 1 reads "1 bounce so far". The markup around the number needs rich text in the Text
// component. Without a count pointer nothing happens.
void CountLabel::LateUpdate() {
  if (!count || *count == shown_) return;
  shown_ = *count;
  if (auto* text = GetComponent<engine::Text>())
    text->text = "<b>" + std::to_string(shown_) + "</b>" + (shown_ == 1 ? " bounce" : " bounces") + " so far";
}

void BuildBootView(SceneObject& ball, const int* bounces) {
  ApplyEveningSky(14, 42);

  SceneObject& camera = SceneObject::Create("Main Camera");
  camera.SetTag(engine::kMainCameraTag);
  // Behind the first tile, which lies at z 0, and raised and tilted by 20 degrees so that the row
  // runs away from the viewer.
  camera.transform().SetPosition({0, 3.4f, -5.5f});
  camera.transform().SetEulerAngles({20, 0, 0});
  engine::Camera& view = camera.AddComponent<engine::Camera>();
  view.clearFlags = engine::CameraClearFlags::Skybox;
  view.fieldOfView = 60;

  SceneObject& sun = SceneObject::Create("Sun");
  sun.transform().SetEulerAngles({52, -28, 0});
  engine::Light& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::Directional;
  light.color = {1, 0.94f, 0.84f, 1};
  light.intensity = 1.05f;
  light.shadows = engine::LightShadows::Soft;
  light.shadowStrength = 0.75f;

  // A row of tiles in two colours, a little apart, running into the fog.
  auto warm = engine::LitMaterial({0.98f, 0.74f, 0.28f, 1}, 0.45f);
  // Two materials serve all the tiles: even positions take the warm one and odd positions the cool
  // one.
  auto cool = engine::LitMaterial({0.32f, 0.64f, 0.98f, 1}, 0.45f);
  // Tiles stand 2.4 apart along z, from 0 to 13 * 2.4 = 31.2, and swing 0.35 to either side. The
  // factor (i > 0) is 0 for the first tile, which keeps it centred at x 0.
  for (int i = 0; i < 14; ++i)
    Shape(engine::PrimitiveType::Cube, {(i % 2 ? 0.35f : -0.35f) * (i > 0), -0.15f, i * 2.4f},
          {1.7f, 0.3f, 1.7f}, i % 2 ? cool : warm);
  auto pin = engine::LitMaterial({0.98f, 0.97f, 0.95f, 1}, 0.7f);
  // The pins stand at x -0.5, 0 and 0.5, at z 14 * 2.4 + 1 = 34.6. The 14 repeats the tile count
  // of the loop above, so the two must change together.
  for (int i = 0; i < 3; ++i)
    Shape(engine::PrimitiveType::Cylinder, {-0.5f + 0.5f * i, 0.35f, 14 * 2.4f + 1}, {0.25f, 0.35f, 0.25f},
          pin);

  // The placeholder becomes the ball.
  ball.AddComponent<engine::MeshFilter>().sharedMesh =
      engine::SharedPrimitiveMesh(engine::PrimitiveType::Sphere);
  auto skin = engine::LitMaterial({1, 0.36f, 0.30f, 1}, 0.8f);
  // A faint red emission keeps the ball's shaded side from going fully dark.
  skin->SetColor("_EmissionColor", {0.10f, 0.02f, 0.01f, 1});
  ball.AddComponent<engine::MeshRenderer>().SetSharedMaterial(skin);
  ball.transform().SetLocalScale(Vector3(0.9f));

  SceneObject& canvasObject = AddScreenCanvas("Title Canvas");
  const Color ink{1, 1, 1, 1};
  AddLabel(canvasObject, "Title", {0.5f, 1}, {0, -90}, {520, 90}, "<b>BOUNCER</b>", 64, ink);
  AddLabel(canvasObject, "Subtitle", {0.5f, 1}, {0, -160}, {500, 40},
           "Bounce along the row in time with the music", 20, {1, 1, 1, 0.85f});
  // Created empty; the CountLabel added below writes the text in its first LateUpdate.
  engine::Text& count = AddLabel(canvasObject, "Bounces", {0.5f, 0}, {0, 120}, {500, 40}, "", 24, ink);
  // The label keeps this pointer and reads through it every frame, so the counter must outlive the
  // label.
  count.gameObject().AddComponent<CountLabel>().count = bounces;
  AddLabel(canvasObject, "Keys", {0.5f, 0}, {0, 40}, {520, 30},
           "F11 full screen · F3 frame times · Esc quits", 15, {1, 1, 1, 0.7f});
}

}  // namespace bouncer
