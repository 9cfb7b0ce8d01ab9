/*
 * Follows a score through its change callback and writes the number into the display text. Each
 * change reaches UpdateScore, which either shows the value at once or starts the Count routine
 * that moves `DisplayScore` there frame by frame. `DisplayScore` is the shared state: it is what
 * the text shows and where the next count begins. `listened_` remembers which score holds the
 * subscription, because `score` can be replaced at any time.
 */
#include "framework/scoring/score_display.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"

namespace Quillon::Scoring {

void ScoreDisplay::SetScore(Score* newScore) {
  score = newScore;
  // Before Start only the reference is kept; Start then subscribes and shows the number.
  if (!started_) return;
  Listen();
  if (scoreAnimation.IsRunning()) StopRoutine(scoreAnimation);
  if (Score* s = score.get()) {
    DisplayScore = s->Value();
    ShowNumber(DisplayScore);
  }
}

void ScoreDisplay::Start() {
  started_ = true;
  Listen();
  // If the value differs from the stored one, an animated display counts from the stored number to
  // it.
  if (Score* s = score.get()) DisplayScore = s->saveOnChange ? s->SavedValue() : s->Value();
  UpdateScore();
}

void ScoreDisplay::OnDestroy() { StopListening(); }

void ScoreDisplay::Listen() {
  if (listened_.get() == score.get() && listened_) return;
  StopListening();
  if (Score* s = score.get()) {
    token_ = s->OnScoreChanged.Subscribe([this] { UpdateScore(); });
    listened_ = score;
  }
}

void ScoreDisplay::StopListening() {
  // Unsubscribes from the score that issued the token, which need not be the one `score` refers to
  // by now.
  if (Score* s = listened_.get()) s->OnScoreChanged.Unsubscribe(token_);
  listened_ = {};
}

void ScoreDisplay::UpdateScore() {
  Score* s = score.get();
  if (!s) return;
  // An inactive object takes the direct path below and shows the final number without a count.
  if (animate && gameObject().activeInHierarchy()) {
    // A change during a count replaces it. The new count goes on from the number now shown, so the
    // text does not jump back.
    if (scoreAnimation.IsRunning()) StopRoutine(scoreAnimation);
    scoreAnimation = StartRoutine(Count());
    return;
  }
  DisplayScore = s->Value();
  ShowNumber(DisplayScore);
}

void ScoreDisplay::ShowNumber(int32_t number) {
  if (number == 0 && emptyStringWhenZero) SetDisplayText(std::string_view{});
  else SetDisplayText(Formatting::Number(number));
}

engine::Routine ScoreDisplay::Count() {
  if (engine::Animator* anim = animator.get()) anim->SetTrigger(animationTrigger);
  if (engine::AudioSource* audio = scoreAudio.get()) {
    audio->SetLoop(true);
    audio->Play();
  }
  const double from = DisplayScore;
  const bool rising = score->Value() > DisplayScore;
  double elapsed = 0;
  for (;;) {
    Score* s = score.get();
    if (!s) break;
    elapsed += engine::Time::DeltaTime();
    // An `animationTime` of 0 or less gives 1, so the goal is shown in the first step.
    const double t = animationTime > 0 ? std::min(elapsed / animationTime, 1.0) : 1.0;
    const double at = from + (static_cast<double>(s->Value()) - from) * t;
    // Counting from 0 to 10, a quarter of the time gives 2.5 and shows 3; from 10 to 0 it gives
    // 7.5 and shows 7.
    DisplayScore = static_cast<int32_t>(rising ? std::ceil(at) : std::floor(at));
    ShowNumber(DisplayScore);
    co_await engine::NextFrame{};
    // Rounding can reach the goal early: 9.1 on the way to 10 already shows 10 and ends the count.
    if (Score* now = score.get(); !now || DisplayScore == now->Value()) break;
  }
  // The sound ends with its current loop.
  if (engine::AudioSource* audio = scoreAudio.get()) audio->SetLoop(false);
}

}  // namespace Quillon::Scoring

using Quillon::Scoring::ScoreDisplay;
REFLECT_TYPE(ScoreDisplay, Quillon::UI::UIDisplay) {
  type.Field("DisplayScore", &ScoreDisplay::DisplayScore);
  type.Field("emptyStringWhenZero", &ScoreDisplay::emptyStringWhenZero);
  type.Field("animate", &ScoreDisplay::animate);
  type.Field("animator", &ScoreDisplay::animator);
  type.Field("animationTrigger", &ScoreDisplay::animationTrigger);
  type.Field("animationTime", &ScoreDisplay::animationTime);
  type.Field("scoreAudio", &ScoreDisplay::scoreAudio);
  type.Field("score", &ScoreDisplay::score);
  // Unlike the plain field above, this goes through SetScore, so the subscription moves to the new
  // score and the number is refreshed.
  type.Property(
      "Score", [](const ScoreDisplay& d) { return d.score; },
      [](ScoreDisplay& d, engine::Ref<Quillon::Scoring::Score> s) { d.SetScore(s.get()); });
  type.Operation("UpdateScore", [](ScoreDisplay& d) { d.UpdateScore(); });
}
