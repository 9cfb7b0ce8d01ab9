#pragma once
// Sliders that follow a number: ScoreSlider shows a score's value,
// ComboSlider a combo's count. Each sets its slider at creation and on every
// change, and stops listening when destroyed.
#include "engine/ui/slider.h"
#include "framework/scoring/combo_scoring.h"
#include "framework/scoring/score.h"

namespace Quillon::Scoring {

class ScoreSlider : public engine::ComponentOf<ScoreSlider> {
 public:
  engine::Ref<Score> score;
  engine::Ref<engine::Slider> slider;
  void Awake() override;
  void OnDestroy() override;

 private:
  void Show();
  engine::CallbackToken token_{};
};

class ComboSlider : public engine::ComponentOf<ComboSlider> {
 public:
  engine::Ref<ComboScoring> combo;
  engine::Ref<engine::Slider> slider;
  void Awake() override;
  void OnDestroy() override;

 private:
  void Show();
  engine::CallbackToken token_{};
};

}  // namespace Quillon::Scoring
