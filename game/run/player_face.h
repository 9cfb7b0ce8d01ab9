#pragma once
// The character's face: on every bounce, in a run (PlayerMovement) and on a
// character shown outside runs (CharacterDisplay), the eyes take a random
// texture of a collection.
#include <memory>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/asset.h"
#include "engine/core/callback_list.h"
#include "engine/particles/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"

class PlayerMovement;

// A collection of textures that can put a random one on a renderer.
class TextureCollection : public engine::AssetOf<TextureCollection> {
 public:
  std::vector<std::shared_ptr<engine::Texture2D>> collection;

  // Sets the renderer's per-object override of "_MainTex" to a random texture.
  void ApplyRandom(engine::Renderer& renderer) const;
};

// A character shown outside a run (a menu): animations or controls call Bounce.
class CharacterDisplay : public engine::ComponentOf<CharacterDisplay> {
 public:
  engine::CallbackList<> OnBounce;
  engine::Ref<engine::ParticleSystem> bounceEffect;
  engine::Ref<engine::Animator> animator;

  // Trigger "Rotate", play bounceEffect, raise OnBounce.
  void Bounce();
};

class PlayerFace : public engine::ComponentOf<PlayerFace> {
 public:
  engine::Ref<TextureCollection> eyeTextures;
  engine::Ref<engine::Renderer> eyeRenderer;

  void Bounce();

  void Start() override;
  void OnDestroy() override;

 private:
  engine::Ref<PlayerMovement> movement_;
  engine::Ref<CharacterDisplay> display_;
  engine::CallbackToken movementToken_{};
  engine::CallbackToken displayToken_{};
};
