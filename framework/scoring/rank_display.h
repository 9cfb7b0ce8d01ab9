#pragma once
// RankDisplay: a rank bar. It shows the rank that holds the number it last
// reached (`ourScoreValue`: the icon, a bar from the rank's lower to its
// upper limit, optionally the number), and when the score changes fills the
// bar towards the new value over `animateTime` seconds, with the animator
// flag `fillingBool` on while it fills. Reaching a rank's upper limit fires
// `rankUpTrigger`, shows the next rank and fills on, so a large gain fills
// rank after rank with one level-up each. The final rank has no next rank:
// its bar stops full.
#include <cstdint>
#include <string>

#include "engine/animation/animator.h"
#include "engine/routine/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/scoring/ranking.h"
#include "framework/ui/fill_display.h"

namespace Quillon::Scoring {

class RankDisplay : public engine::ComponentOf<RankDisplay> {
 public:
  engine::Ref<Ranking> ranking;
  engine::Ref<engine::Image> icon;
  engine::Ref<UI::FillDisplay> slider;
  float animateTime = 1;
  engine::Ref<engine::Text> text;  // optional
  std::string rankUpTrigger = "RankUp";
  std::string fillingBool = "Filling";
  engine::Ref<engine::Animator> animator;
  int32_t ourScoreValue = 0;
  engine::RoutineRef animationRoutine;

  // Fetches the animator, listens to the ranking's score and shows its
  // stored value.
  void Start() override;
  void OnDestroy() override;
  void UpdateDisplay();
  void OnRankUpdate();
  // Fires `rankUpTrigger`, shows the bar of the rank that now holds
  // `ourScoreValue` and fills on towards the score's value (at most to that
  // rank's limit). A fill that reaches a rank's limit ends this way.
  void NextLevel();
  // The number the bar shows.
  float BarValue() const { return bar_; }

 private:
  void ShowBar(float value);
  void LevelUp();
  // The next end of a fill from the bar's value, or false when there is
  // nothing to fill.
  bool NextTarget();
  engine::Routine Fill();

  engine::Ref<Score> listened_;
  engine::CallbackToken token_{};
  float bar_ = 0;
};

}  // namespace Quillon::Scoring
