/*
 * Smashes a pin a fixed delay after the shot: OnShoot starts a routine that waits and then calls
 * Smash, which can also be called directly.
 */
#include "game/run/pin.h"

#include "engine/reflect/type_builder.h"
#include "framework/pooling/pool_manager.h"

namespace {
constexpr int kBreakHash = engine::Animator::StringToHash("Break");
}  // namespace

void Pin::OnShoot() { StartRoutine(SmashLater()); }

engine::Routine Pin::SmashLater() {
  co_await engine::WaitForSeconds(kSmashDelay);
  Smash();
}

void Pin::Smash() {
  // Set before the optional parts, so a pin without animator or effect still counts as down.
  knockedDown = true;
  if (engine::Animator* pinAnimator = animator.get()) pinAnimator->SetTrigger(kBreakHash);
  // The effect keeps its template's rotation, so a tilted pin does not tilt it.
  if (Quillon::Pooling::Poolable* effect = explodeEffect.get())
    Quillon::Pooling::PoolManager::Spawn(*effect, transform().position(), effect->transform().rotation());
}

REFLECT_TYPE(Pin, engine::Component) {
  type.Field("winCondition", &Pin::winCondition);
  type.Field("explodeEffect", &Pin::explodeEffect);
  type.Field("animator", &Pin::animator);
  type.Field("knockedDown", &Pin::knockedDown);
  type.Operation<&Pin::OnShoot>("OnShoot");
  type.Operation<&Pin::Smash>("Smash");
}
