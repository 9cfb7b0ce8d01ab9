#pragma once
// What the run looks like: the camera behind the character, the sun and a
// fill light, sky and fog, scenery on both sides that travels with the row,
// and dust on every landing and a burst on the splat.
//
// Tiles and characters that bring no renderer of their own (the practice
// row's, which are built in code) are dressed here: tiles in the theme's two
// colours (the shooting tile red, the finish white, with pins that topple
// when the shot is fired), the character as a ball with eyes that bounces
// along its jump. Authored templates carry their own renderers and are left
// as they are, but for one thing: a tile without a pillar has its drawn
// parts moved with the kind's sideways offset, so the body is where the
// character lands.
//
// The bounce is drawn the calibrated video offset late (or early), so that
// a landing is seen when its beat is heard.
#include <memory>
#include <vector>

#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

class ScrollMapGenerator;
class PlayerMovement;
class ScrollTile;

namespace bouncer {

// Height of a jump between neighbouring tiles, in world units.
inline constexpr float kJumpHeight = 1.6f;
inline constexpr int kLandingDust = 14;
inline constexpr int kSplatBurst = 48;

class RunView : public engine::ComponentOf<RunView> {
 public:
  // Seconds between the shot and the pins' fall.
  float pinFallDelay = 0.15f;

  void Awake() override;
  void LateUpdate() override;

  engine::Camera* camera() const { return camera_.get(); }
  // Particles alive in the landing dust (for tests).
  int dustCount() const { return dust_ ? dust_->particleCount() : 0; }

 private:
  struct Pins {
    engine::Ref<engine::SceneObject> tile;
    std::vector<engine::Ref<engine::SceneObject>> pins;
    float fallTime = -1;
  };
  void BuildScenery();
  void DressTile(ScrollTile& tile);
  void FollowOffset(ScrollTile& tile);
  const std::shared_ptr<engine::Material>& MaterialOf(ScrollTile& tile) const;
  void DressTiles(ScrollMapGenerator& generator);
  void DressCharacter(PlayerMovement& character, float slotsPerSecond);
  void FollowCharacter(PlayerMovement& character);
  void WatchCharacter(PlayerMovement* character);
  void Topple(ScrollMapGenerator& generator);
  void MoveScenery(ScrollMapGenerator& generator);

  std::shared_ptr<engine::Material> warm_, cool_, shoot_, finish_, pin_, skin_, eyeWhite_, pupil_, rock_,
      leaf_;
  engine::Ref<engine::Camera> camera_;
  engine::Ref<engine::ParticleSystem> dust_, splat_;
  std::vector<engine::Ref<engine::SceneObject>> scenery_;
  engine::Ref<PlayerMovement> watched_;
  engine::Ref<engine::SceneObject> body_;
  Pins pins_;
  struct AuthoredPart {
    engine::Ref<engine::SceneObject> part;
    engine::Vector3 base{0};
  };
  std::vector<AuthoredPart> authoredParts_;  // an authored character's drawn parts
  bool splatted_ = false;
  // The calibrated audio-video offset (seconds), read when each run starts playing.
  double videoOffset_ = 0;
  bool offsetRead_ = false;
};

}  // namespace bouncer
