#pragma once
// Automatic steering: an input source that aims the character at the landing
// point of the next tile, relative to the row, off by an offset drawn for
// each new target, and moves its output towards the aim at a limited rate.
// Buttons and the pointer pass through to the engine's input.
#include "engine/core/asset.h"
#include "engine/core/random_source.h"
#include "engine/core/types.h"
#include "game/run/player_run.h"
#include "game/run/player_steering.h"

class TestInput : public engine::AssetOf<TestInput>, public SteeringInput {
 public:
  // The sideways distance that is a full axis value.
  float trackWidth = 2;
  // The most the output moves per second of game time.
  float smooth = 0.1f;
  // Minimum and maximum aiming offset.
  engine::Vector2 targetOffset{0, 0};
  // The current output.
  float input = 0;
  // The offset chosen for the current target.
  float setTargetOffset = 0;
  TileRef targetTile;
  // Where the offsets are drawn from (none: the world's random source). A
  // run gives its steering a source of its own, so that nothing else that
  // draws during the run changes where it aims.
  engine::RandomSource* randomSource = nullptr;

  // The input starts from 0 (each run that uses it enables it again).
  void OnEnable() { input = 0; }

  // The axis name is ignored: there is one steering value.
  float GetAxis(std::string_view axis) override;
  float GetAxisRaw(std::string_view axis) override;
  bool GetButton(std::string_view buttonName) override;
  bool GetButtonDown(std::string_view buttonName) override;
  bool GetButtonUp(std::string_view buttonName) override;
  engine::Vector2 mousePosition() override;

  void Awake() override { OnEnable(); }
};
