#pragma once
// ScoreDisplay: a UIDisplay that shows a score's value, either at once or
// counting towards it (`animate`): over `animationTime` seconds the shown
// number moves from the one shown to the score's value (rounded away from
// the start, so the count reaches its goal), with the animator trigger
// `animationTrigger` fired and `scoreAudio` looping while it counts. With
// emptyStringWhenZero a 0 shows as an empty text, also during a count.
//
//   auto& shown = label.AddComponent<Quillon::Scoring::ScoreDisplay>();  // next to an engine::Text
//   shown.format = "{0:#,##0}";
//   shown.score = runScore;   // or SetScore(runScore) once it runs
#include <cstdint>
#include <string>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/routine/routine.h"
#include "framework/scoring/score.h"
#include "framework/ui/ui_display.h"

namespace Quillon::Scoring {

class ScoreDisplay : public engine::ComponentOf<ScoreDisplay, UI::UIDisplay> {
 public:
  int32_t DisplayScore = 0;
  bool emptyStringWhenZero = true;
  bool animate = false;
  engine::Ref<engine::Animator> animator;
  std::string animationTrigger = "Bump";
  float animationTime = 2;
  engine::Ref<engine::AudioSource> scoreAudio;
  engine::Ref<Score> score;
  engine::RoutineRef scoreAnimation;

  // Listens to the new score and shows its value at once.
  void SetScore(Score* newScore);
  // Starts listening; shows the stored value (the value when the score
  // does not save on change), then brings the display up to date.
  void Start() override;
  void OnDestroy() override;
  virtual void UpdateScore();

 private:
  void ShowNumber(int32_t number);
  void Listen();
  void StopListening();
  engine::Routine Count();

  engine::Ref<Score> listened_;
  engine::CallbackToken token_{};
  bool started_ = false;
};

}  // namespace Quillon::Scoring
