/*
 * Moves the landing point with the pillar and ties the animation speed to the run. Initialize
 * starts the animation at the kind's speed, Position reads the pillar afresh on each call, and the
 * generator's stop event, subscribed to in Awake, sets the speed to 0.
 */
#include "game/run/scroll_tile_moving.h"

#include "engine/reflect/type_builder.h"
#include "game/run/scroll_map_generator.h"

namespace {
constexpr int kSpeedHash = engine::Animator::StringToHash("Speed");
}  // namespace

void ScrollTileMoving::Awake() {
  ScrollTile::Awake();
  if (ScrollMapGenerator* generator = ScrollMapGenerator::Instance()) {
    // The listener holds a Ref and checks it on each call, so it does nothing once the tile no
    // longer resolves.
    engine::Ref<ScrollTileMoving> self = this;
    stopToken_ = generator->OnStop.Subscribe([self] {
      if (ScrollTileMoving* tile = self.get()) tile->Stop();
    });
  }
}

void ScrollTileMoving::OnDestroy() {
  // Token 0 means that Awake found no generator, so there is no subscription to take back.
  if (!stopToken_ || ScrollMapGenerator::Quiting()) return;
  if (ScrollMapGenerator* generator = ScrollMapGenerator::Existing())
    generator->OnStop.Unsubscribe(stopToken_);
}

engine::Vector3 ScrollTileMoving::Position() {
  if (engine::SceneObject* body = pillar.get()) return body->transform().position() + offset;
  return ScrollTile::Position();
}

void ScrollTileMoving::Initialize(Quillon::TemplateConnection* kind, int32_t index) {
  SetIdentity(kind, index);
  if (!tileAnimator) tileAnimator = GetComponent<engine::Animator>();
  // Written on each call, with 0 for a kind without speed data, because a reused tile may still
  // carry the 0 left by Stop.
  if (engine::Animator* animator = tileAnimator.get())
    animator->SetFloat(kSpeedHash, kind ? kind->GetData<float>(SPEED_KEY, 0.0f) : 0.0f);
}

void ScrollTileMoving::Stop() {
  if (!gameObject().activeInHierarchy()) return;
  if (engine::Animator* animator = tileAnimator.get()) animator->SetFloat(kSpeedHash, 0.0f);
}

REFLECT_TYPE(ScrollTileMoving, ScrollTile) { type.Operation<&ScrollTileMoving::Stop>("Stop"); }
