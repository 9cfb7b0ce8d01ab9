#pragma once
// Adds `multiplier` × `points` (truncated toward zero) to a score, at start
// when `addOnStart`, or whenever Add is called.
#include "engine/world/world.h"
#include "framework/scoring/score.h"

namespace Quillon::Scoring {

class ScoreAdd : public engine::ComponentOf<ScoreAdd> {
 public:
  bool addOnStart = true;
  engine::Ref<Score> score;
  int32_t points = 100;
  float multiplier = 1;

  void Add();
  void Start() override {
    if (addOnStart) Add();
  }
};

}  // namespace Quillon::Scoring
