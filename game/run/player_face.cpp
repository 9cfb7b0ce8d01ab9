/*
 * Gives the character new eyes on each bounce. PlayerFace finds a PlayerMovement and a
 * CharacterDisplay under its root object and subscribes to whichever exist, so the same face works
 * in a run and in a menu. Either callback leads to ApplyRandom, which overrides the texture on the
 * eye renderer alone.
 */
#include "game/run/player_face.h"

#include "engine/core/random_source.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "game/run/player_movement.h"

namespace {
constexpr int kRotateHash = engine::Animator::StringToHash("Rotate");
}  // namespace

void TextureCollection::ApplyRandom(engine::Renderer& renderer) const {
  if (collection.empty()) return;
  auto& random = engine::World::Current().Service<engine::RandomService>().source();
  // The index relies on IntRange leaving out its upper bound: with 3 textures it must yield 0, 1
  // or 2.
  const auto& texture =
      collection[static_cast<size_t>(random.IntRange(0, static_cast<int32_t>(collection.size())))];
  engine::MaterialPropertyBlock block;
  // The existing block is read first, because setting a fresh one would drop the renderer's other
  // overrides.
  renderer.GetPropertyBlock(block);
  block.SetTexture("_MainTex", texture);
  renderer.SetPropertyBlock(block);
}

void CharacterDisplay::Bounce() {
  if (animator) animator->SetTrigger(kRotateHash);
  if (bounceEffect) bounceEffect->Play();
  OnBounce.Invoke();
}

void PlayerFace::Start() {
  engine::SceneObject& top = gameObject().Root();
  movement_ = top.GetComponentInChildren<PlayerMovement>(true);
  display_ = top.GetComponentInChildren<CharacterDisplay>(true);
  if (movement_) movementToken_ = movement_->OnBounce.Subscribe([this] { Bounce(); });
  if (display_) displayToken_ = display_->OnBounce.Subscribe([this] { Bounce(); });
}

void PlayerFace::OnDestroy() {
  // Both callbacks capture this, so they are removed before the face goes away.
  if (movement_) movement_->OnBounce.Unsubscribe(movementToken_);
  if (display_) display_->OnBounce.Unsubscribe(displayToken_);
}

void PlayerFace::Bounce() {
  if (eyeTextures && eyeRenderer) eyeTextures->ApplyRandom(*eyeRenderer);
}

REFLECT_TYPE(TextureCollection, engine::Asset) {}

REFLECT_TYPE(CharacterDisplay, engine::Component) {
  type.Field("bounceEffect", &CharacterDisplay::bounceEffect);
  type.Field("animator", &CharacterDisplay::animator);
  type.Operation<&CharacterDisplay::Bounce>("Bounce");
}

REFLECT_TYPE(PlayerFace, engine::Component) {
  type.Field("eyeTextures", &PlayerFace::eyeTextures);
  type.Field("eyeRenderer", &PlayerFace::eyeRenderer);
  type.Operation<&PlayerFace::Bounce>("Bounce");
}
