/*
 * Swings a moving tile's pillar along its local x by the sine of a phase that is summed up frame
 * by frame, so a change of speed alters the pace without a jump.
 */
#include "game/run/pillar_sway.h"

#include <cmath>
#include <numbers>

#include "engine/animation/animator.h"
#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "game/run/scroll_tile_moving.h"

namespace {
constexpr int kSpeedHash = engine::Animator::StringToHash(ScrollTileMoving::SPEED_KEY);
}  // namespace

void PillarSway::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  auto* tile = animator.GetComponent<ScrollTileMoving>();
  engine::SceneObject* pillar = tile ? tile->pillar.get() : nullptr;
  if (!pillar) return;
  phase_ = std::fmod(phase_ + engine::Time::DeltaTime() * animator.GetFloat(kSpeedHash), 1.0f);
  engine::Vector3 local = pillar->transform().localPosition();
  // Phase 0.25 gives 1.5 and phase 0.75 gives -1.5; y and z keep their values.
  local.x = kSwayDistance * std::sin(2 * std::numbers::pi_v<float> * phase_);
  pillar->transform().SetLocalPosition(local);
}

REFLECT_TYPE(PillarSway, engine::StateBehaviour) {}
