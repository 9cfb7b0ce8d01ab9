#include "game/screens/run_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/reflect/type_builder.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/light.h"
#include "engine/render/particle_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/time/time.h"
#include "engine/world/world.h"
#include "game/calibration/latency_calibration.h"
#include "game/run/finish_tile.h"
#include "game/run/player_movement.h"
#include "game/run/player_run.h"
#include "game/run/scroll_map_generator.h"
#include "game/run/scroll_tile.h"
#include "game/run/shoot_tile.h"
#include "game/screens/screen_ui.h"

namespace bouncer {
namespace {

using engine::Color;
using engine::PrimitiveType;
using engine::SceneObject;
using engine::Vector3;

constexpr const char* kLookName = "Look";
constexpr float kTileTop = 0;
constexpr float kBallRadius = 0.45f;
constexpr int kSceneryPerSide = 9;
constexpr float kSceneryGap = 6;
constexpr float kSceneryBehind = -12;  // scenery further back than this goes to the front of the row
constexpr float kPinFallSeconds = 0.45f;

SceneObject& Shape(PrimitiveType type, SceneObject* parent, const std::string& name, Vector3 localPosition,
                   Vector3 scale, std::shared_ptr<engine::Material> material) {
  SceneObject& o = engine::CreatePrimitive(type);
  o.SetName(name);
  if (parent) o.SetParent(parent, false);
  o.transform().SetLocalPosition(localPosition);
  o.transform().SetLocalScale(scale);
  o.GetComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(material));
  return o;
}

bool HasLook(const SceneObject& o) {
  return o.FindChild(kLookName) || o.GetComponentInChildren<engine::MeshRenderer>(true);
}

engine::ParticleSystem& Burst(SceneObject& parent, const std::string& name, Color color, float speed,
                              float size) {
  SceneObject& o = SceneObject::Create(name);
  o.SetParent(&parent, false);
  auto& system = o.AddComponent<engine::ParticleSystem>();
  system.looping = false;
  system.playOnAwake = false;
  system.rateOverTime = 0;
  system.shape = engine::ParticleShape::Sphere;
  system.shapeRadius = 0.3f;
  system.startLifetime = {0.35f, 0.7f};
  system.startSpeed = {speed * 0.5f, speed};
  system.startSize = {size * 0.6f, size};
  system.startColor = color;
  system.gravityModifier = 0.6f;
  system.simulationSpace = engine::ParticleSimulationSpace::World;
  system.SetMaxParticles(96);
  o.AddComponent<engine::ParticleSystemRenderer>();
  return system;
}

}  // namespace

void RunView::Awake() {
  warm_ = engine::LitMaterial({0.98f, 0.72f, 0.26f, 1}, 0.45f);
  cool_ = engine::LitMaterial({0.30f, 0.62f, 0.98f, 1}, 0.45f);
  shoot_ = engine::LitMaterial({0.95f, 0.22f, 0.30f, 1}, 0.5f, {0.25f, 0.03f, 0.05f, 1});
  finish_ = engine::LitMaterial({0.94f, 0.94f, 0.97f, 1}, 0.3f);
  pin_ = engine::LitMaterial({0.99f, 0.97f, 0.92f, 1}, 0.7f);
  skin_ = engine::LitMaterial({1, 0.36f, 0.30f, 1}, 0.8f, {0.10f, 0.02f, 0.01f, 1});
  eyeWhite_ = engine::LitMaterial({1, 1, 1, 1}, 0.6f, {0.25f, 0.25f, 0.25f, 1});
  pupil_ = engine::LitMaterial({0.05f, 0.05f, 0.08f, 1}, 0.9f);
  rock_ = engine::LitMaterial({0.52f, 0.44f, 0.62f, 1}, 0.1f);
  leaf_ = engine::LitMaterial({0.36f, 0.74f, 0.52f, 1}, 0.15f);
  BuildScenery();
}

void RunView::BuildScenery() {
  ApplyEveningSky(16, 46);

  SceneObject& cameraObject = SceneObject::Create("Main Camera");
  cameraObject.SetParent(&gameObject(), false);
  cameraObject.SetTag(engine::kMainCameraTag);
  cameraObject.transform().SetPosition({0, 3.6f, -6});
  cameraObject.transform().SetEulerAngles({22, 0, 0});
  camera_ = &cameraObject.AddComponent<engine::Camera>();
  camera_->clearFlags = engine::CameraClearFlags::Skybox;
  camera_->fieldOfView = 60;

  SceneObject& sun = SceneObject::Create("Sun");
  sun.SetParent(&gameObject(), false);
  sun.transform().SetEulerAngles({52, -28, 0});
  engine::Light& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::Directional;
  light.color = {1, 0.94f, 0.84f, 1};
  light.intensity = 1.05f;
  light.shadows = engine::LightShadows::Soft;
  light.shadowStrength = 0.7f;

  SceneObject& fill = SceneObject::Create("Fill Light");
  fill.SetParent(&gameObject(), false);
  fill.transform().SetPosition({0, 2.5f, -2});
  engine::Light& point = fill.AddComponent<engine::Light>();
  point.type = engine::LightType::Point;
  point.color = {1, 0.8f, 0.7f, 1};
  point.intensity = 0.6f;
  point.range = 8;

  // Columns with round tops on both sides of the row, far enough out never
  // to hide a tile; they travel with the row and come round again.
  for (int side = -1; side <= 1; side += 2)
    for (int i = 0; i < kSceneryPerSide; ++i) {
      const float height = 1.5f + static_cast<float>((i * 7 + (side + 1) * 3) % 5) * 0.7f;
      const float x = static_cast<float>(side) * (6.5f + static_cast<float>(i % 3) * 1.2f);
      SceneObject& column = Shape(PrimitiveType::Cylinder, &gameObject(), "Column",
                                  {x, height * 0.5f - 2.5f, static_cast<float>(i) * kSceneryGap},
                                  {0.9f, height * 0.5f + 1.25f, 0.9f}, rock_);
      Shape(PrimitiveType::Sphere, &column, "Crown", {0, 1.05f, 0},
            {2.2f, 0.7f / (height * 0.5f + 1.25f), 2.2f}, leaf_);
      // A shaft's shadow falls on nothing drawn: there is no ground, the
      // sun puts it beside the row, and on the shaft itself only on the
      // side turned from the sun. The crown's shadow on the shaft shows.
      column.GetComponent<engine::MeshRenderer>()->castShadows = false;
      scenery_.push_back(&column);
    }

  dust_ = &Burst(gameObject(), "Landing Dust", {1, 0.95f, 0.85f, 0.9f}, 2.5f, 0.28f);
  splat_ = &Burst(gameObject(), "Splat", {1, 0.36f, 0.30f, 1}, 5, 0.4f);
}

void RunView::DressTile(ScrollTile& tile) {
  SceneObject& o = tile.gameObject();
  if (HasLook(o)) return;
  // Shown once the tile is in the row: the empty slots' tiles never are.
  SceneObject& look = Shape(PrimitiveType::Cube, &o, kLookName, {0, kTileTop - 0.15f, 0}, {1.7f, 0.3f, 1.7f},
                            MaterialOf(tile));
  // The tiles lie level in one row with nothing below them: their shadows
  // would fall where nothing is drawn. They still receive the character's
  // and the pins'.
  look.GetComponent<engine::MeshRenderer>()->castShadows = false;
  look.SetActive(false);
}

void RunView::FollowOffset(ScrollTile& tile) {
  // An authored tile without a pillar would show its body where the kind's
  // offset no longer lands: its drawn parts move with the landing point.
  if (tile.pillar) return;
  SceneObject& o = tile.gameObject();
  for (size_t i = 0; i < o.childCount(); ++i) {
    SceneObject& part = o.GetChild(i);
    if (!part.GetComponent<engine::MeshRenderer>()) continue;
    Vector3 p = part.transform().localPosition();
    if (p.x == tile.offset.x) continue;
    p.x = tile.offset.x;
    part.transform().SetLocalPosition(p);
  }
}

const std::shared_ptr<engine::Material>& RunView::MaterialOf(ScrollTile& tile) const {
  if (dynamic_cast<ShootTile*>(&tile)) return shoot_;
  if (dynamic_cast<FinishTile*>(&tile)) return finish_;
  return tile.Index() % 2 ? cool_ : warm_;  // neighbours along the row alternate
}

void RunView::DressTiles(ScrollMapGenerator& generator) {
  for (const engine::Ref<ScrollTile>& ref : generator.tiles) {
    ScrollTile* tile = ref.get();
    if (!tile) continue;
    SceneObject& o = tile->gameObject();
    if (!o.FindChild(kLookName)) {
      if (HasLook(o)) {
        FollowOffset(*tile);
        continue;
      }
      DressTile(*tile);
    }
    // The landing point moves sideways with the kind's offset; so does its look.
    // A pooled tile is used again further along the row, maybe in the other colour.
    if (SceneObject* look = o.FindChild(kLookName)) {
      if (!look->activeSelf()) look->SetActive(true);
      look->transform().SetLocalPosition({tile->offset.x, kTileTop - 0.15f, 0});
      auto* renderer = look->GetComponent<engine::MeshRenderer>();
      const std::shared_ptr<engine::Material>& material = MaterialOf(*tile);
      if (renderer && renderer->sharedMaterial() != material) renderer->SetSharedMaterial(material);
    }
    if (!pins_.tile && dynamic_cast<FinishTile*>(tile) && !o.FindChild("Pin")) {
      pins_.tile = &o;
      for (int i = 0; i < 3; ++i)
        pins_.pins.push_back(&Shape(PrimitiveType::Cylinder, &o, "Pin",
                                    {-0.5f + 0.5f * static_cast<float>(i), kTileTop + 0.4f, 0.2f},
                                    {0.22f, 0.4f, 0.22f}, pin_));
    }
  }
}

void RunView::DressCharacter(PlayerMovement& character, float slotsPerSecond) {
  SceneObject& o = character.gameObject();
  const float shift = static_cast<float>(videoOffset_) * slotsPerSecond;
  const float c = std::clamp(character.JumpCompletion() - shift, 0.0f, 1.0f);
  const float lift = kJumpHeight * 4 * c * (1 - c);
  if (!body_ || !body_->IsChildOf(o)) {
    body_ = nullptr;
    if (HasLook(o)) {
      // An authored character: its drawn parts rise and fall along the jump.
      if (authoredParts_.empty() || !authoredParts_[0].part || !authoredParts_[0].part->IsChildOf(o)) {
        authoredParts_.clear();
        for (size_t i = 0; i < o.childCount(); ++i)
          if (o.GetChild(i).GetComponentInChildren<engine::MeshRenderer>(true))
            authoredParts_.push_back({&o.GetChild(i), o.GetChild(i).transform().localPosition()});
      }
      for (const AuthoredPart& p : authoredParts_)
        if (p.part) p.part->transform().SetLocalPosition(p.base + Vector3{0, lift, 0});
      return;
    }
    SceneObject& body = Shape(PrimitiveType::Sphere, &o, kLookName, {0, kBallRadius, 0},
                              engine::Vector3(kBallRadius * 2), skin_);
    // The eyes look back at the camera: the row comes towards the character.
    for (int side = -1; side <= 1; side += 2) {
      SceneObject& eye = Shape(PrimitiveType::Sphere, &body, "Eye",
                               {0.2f * static_cast<float>(side), 0.14f, -0.4f}, Vector3(0.26f), eyeWhite_);
      Shape(PrimitiveType::Sphere, &eye, "Pupil", {0, 0, -0.32f}, Vector3(0.55f), pupil_);
    }
    body_ = &body;
  }
  // The bounce: up along the jump, a little squashed just before and after a landing.
  const float squash = c < 0.1f || c > 0.9f ? 0.85f : 1.0f;
  body_->transform().SetLocalPosition({0, kBallRadius * squash + lift, 0});
  body_->transform().SetLocalScale(
      {kBallRadius * 2 / std::sqrt(squash), kBallRadius * 2 * squash, kBallRadius * 2 / std::sqrt(squash)});
}

void RunView::WatchCharacter(PlayerMovement* character) {
  if (character == watched_.get()) return;
  watched_ = character;
  splatted_ = false;
  offsetRead_ = false;
  if (!character) return;
  // A new row: every pooled tile is dressed now, not when it is first used mid-run.
  for (ScrollTile* tile : engine::World::Current().objects().FindObjectsOfType<ScrollTile>(true))
    DressTile(*tile);
  engine::Ref<engine::ParticleSystem> dust = dust_;
  engine::Ref<PlayerMovement> who = character;
  character->OnBounce.Subscribe([dust, who] {
    if (!dust || !who) return;
    dust->transform().SetPosition(who->transform().position() + Vector3{0, 0.1f, 0});
    dust->Emit(kLandingDust);
  });
}

void RunView::FollowCharacter(PlayerMovement& character) {
  // A miss: one burst where the character was, once.
  if (!splatted_ && !character.CurrentTile()) {
    splatted_ = true;
    splat_->transform().SetPosition(character.transform().position() + Vector3{0, 0.4f, 0});
    splat_->Emit(kSplatBurst);
    if (body_) body_->SetActive(false);
  }
  engine::Transform& view = camera_->transform();
  Vector3 p = view.position();
  const float t = std::clamp(engine::Time::DeltaTime() * 3.0f, 0.0f, 1.0f);
  p.x += (character.transform().position().x * 0.6f - p.x) * t;
  view.SetPosition(p);
}

void RunView::Topple(ScrollMapGenerator& generator) {
  if (!pins_.tile) return;
  const float now = static_cast<float>(engine::Time::GameTime());
  if (pins_.fallTime < 0 && generator.scrollSpeed == 0) pins_.fallTime = now + pinFallDelay;
  if (pins_.fallTime < 0 || now < pins_.fallTime) return;
  const float f = std::clamp((now - pins_.fallTime) / kPinFallSeconds, 0.0f, 1.0f);
  for (size_t i = 0; i < pins_.pins.size(); ++i)
    if (SceneObject* pin = pins_.pins[i].get()) {
      const float side = static_cast<float>(i) - 1;
      pin->transform().SetLocalEulerAngles({80 * f, 0, -25 * side * f});
      pin->transform().SetLocalPosition(
          {(-0.5f + 0.5f * static_cast<float>(i)) * (1 + f), kTileTop + 0.4f - 0.2f * f, 0.2f + 0.5f * f});
    }
}

void RunView::MoveScenery(ScrollMapGenerator& generator) {
  const Vector3 step = generator.ScrollAmount();
  const float span = kSceneryGap * kSceneryPerSide;
  for (const engine::Ref<SceneObject>& ref : scenery_)
    if (SceneObject* column = ref.get()) {
      Vector3 p = column->transform().position() + step;
      if (p.z < kSceneryBehind) p.z += span;
      column->transform().SetPosition(p);
    }
}

void RunView::LateUpdate() {
  ScrollMapGenerator* generator = ScrollMapGenerator::Existing();
  if (!generator) return;
  if (!pins_.tile) pins_ = {};  // the row with the pins is gone (another try)
  DressTiles(*generator);
  MoveScenery(*generator);
  Topple(*generator);
  PlayerMovement* character = generator->player.get();
  WatchCharacter(character);
  if (!character) return;
  if (!offsetRead_ && PlayerRun::Current() && PlayerRun::Current()->Playing()) {
    videoOffset_ = SavedVideoOffset();
    offsetRead_ = true;
  }
  DressCharacter(*character, generator->scrollSpeed);
  FollowCharacter(*character);
}

}  // namespace bouncer

REFLECT_TYPE(bouncer::RunView, engine::Component) {
  type.Field("pinFallDelay", &bouncer::RunView::pinFallDelay);
}
