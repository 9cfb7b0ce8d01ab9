/*
 * Hands the scaled points to the score in a single AddPoints call and does nothing without a
 * score.
 */
#include "framework/scoring/score_add.h"

#include <cmath>

#include "engine/reflect/type_builder.h"

namespace Quillon::Scoring {

void ScoreAdd::Add() {
  // The product is truncated, not the factors: 1.5 × 5 = 7.5 adds 7, and -7.5 adds -7.
  if (Score* target = score.get())
    target->AddPoints(static_cast<int32_t>(std::trunc(multiplier * static_cast<float>(points))));
}

REFLECT_TYPE(ScoreAdd, engine::Component) {
  type.Field("addOnStart", &ScoreAdd::addOnStart);
  type.Field("score", &ScoreAdd::score);
  type.Field("points", &ScoreAdd::points);
  type.Field("multiplier", &ScoreAdd::multiplier);
  type.Operation<&ScoreAdd::Add>("Add");
}

}  // namespace Quillon::Scoring
