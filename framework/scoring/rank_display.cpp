/*
 * Animates a rank bar towards the current score, one rank at a time. A score change calls
 * OnRankUpdate, which has NextTarget choose how far the bar may go within the present rank and
 * starts Fill to move it there; on reaching the rank's limit, Fill levels up and continues with
 * the next target. `ourScoreValue` holds the target and `bar_` the position drawn, and the two
 * differ while a fill is running.
 */
#include "framework/scoring/rank_display.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"

namespace Quillon::Scoring {

void RankDisplay::Start() {
  if (!animator) animator = GetComponent<engine::Animator>();
  Ranking* r = ranking.get();
  if (!r || r->ranks.empty()) return;
  if (Score* s = r->score.get()) {
    token_ = s->OnScoreChanged.Subscribe([this] { OnRankUpdate(); });
    listened_ = r->score;
    // Starts from the saved value, so points not yet saved are left for the next update to
    // animate.
    ourScoreValue = s->SavedValue();
  }
  UpdateDisplay();
}

void RankDisplay::OnDestroy() {
  if (Score* s = listened_.get()) s->OnScoreChanged.Unsubscribe(token_);
}

void RankDisplay::UpdateDisplay() {
  Ranking* r = ranking.get();
  if (!r || r->ranks.empty()) return;
  const Ranking::Rank& rank = r->GetRank(ourScoreValue);
  if (engine::Image* image = icon.get())
    // Rank icons belong to the ranking's assets, which outlive every display.
    image->sprite = std::shared_ptr<engine::Sprite>(std::shared_ptr<engine::Sprite>{}, rank.icon.get());
  if (UI::FillDisplay* fill = slider.get()) {
    fill->SetMinValue(static_cast<float>(r->GetLowerLimit(rank)));
    fill->SetMaxValue(static_cast<float>(rank.upperLimit));
  }
  ShowBar(static_cast<float>(ourScoreValue));
}

void RankDisplay::ShowBar(float value) {
  bar_ = value;
  if (UI::FillDisplay* fill = slider.get()) fill->SetValue(value);
  if (engine::Text* label = text.get()) label->text = std::to_string(static_cast<int32_t>(value));
}

bool RankDisplay::NextTarget() {
  Ranking* r = ranking.get();
  Score* s = r ? r->score.get() : nullptr;
  if (!s || r->ranks.empty()) return false;
  const int32_t value = s->Value();
  if (value == static_cast<int32_t>(bar_)) return false;
  const int32_t limit = r->GetRank(ourScoreValue).upperLimit;
  // Stops at the present rank's limit: with limits 100 and 250, a target of 40 and a score of 180,
  // the new target is 100. Going further needs GetRank to place 100 in the second rank.
  ourScoreValue = std::clamp(value, 0, std::max(limit, 0));
  return true;
}

void RankDisplay::OnRankUpdate() {
  // The bar stays where the stopped fill left it, and the new fill starts from there.
  if (animationRoutine.IsRunning()) StopRoutine(animationRoutine);
  if (!NextTarget()) return;
  if (!gameObject().activeInHierarchy()) {
    UpdateDisplay();  // no routine runs here: show where the fill would end
    return;
  }
  animationRoutine = StartRoutine(Fill());
}

void RankDisplay::LevelUp() {
  if (engine::Animator* anim = animator.get()) anim->SetTrigger(rankUpTrigger);
  UpdateDisplay();
}

void RankDisplay::NextLevel() {
  LevelUp();
  OnRankUpdate();
}

engine::Routine RankDisplay::Fill() {
  for (;;) {
    Ranking* r = ranking.get();
    if (!r || r->ranks.empty()) co_return;
    const float from = static_cast<float>(static_cast<int32_t>(bar_));
    const float to = static_cast<float>(ourScoreValue);
    const Ranking::Rank& rank = r->GetRank(static_cast<int32_t>(from));
    const bool finalRank = &rank == &r->FinalRank();
    // Limit and final-rank flag are taken before the first wait, so `rank` is not used after a
    // frame in which the ranking might change.
    const int32_t upperLimit = rank.upperLimit;
    engine::Animator* anim = animator.get();
    if (anim) anim->SetBool(fillingBool, true);
    // From 40 to 100 with animateTime 2, the bar stands at 55 after 0.5 seconds. A time of 0 skips
    // the loop, and with it the division.
    for (float elapsed = 0; elapsed < animateTime; elapsed += engine::Time::DeltaTime()) {
      ShowBar(from + (to - from) * (elapsed / animateTime));
      co_await engine::NextFrame{};
    }
    // The loop ends without drawing the full fraction, so the exact target is set here.
    ShowBar(to);
    // Fetched again because the animator may have been destroyed during the waits.
    if ((anim = animator.get())) anim->SetBool(fillingBool, false);
    if (ourScoreValue < upperLimit || finalRank) co_return;
    // The next level, filling on in this same routine (NextLevel would stop
    // the routine it runs in).
    LevelUp();
    if (!NextTarget()) co_return;
  }
}

}  // namespace Quillon::Scoring

using Quillon::Scoring::RankDisplay;
REFLECT_TYPE(RankDisplay, engine::Component) {
  type.Field("ranking", &RankDisplay::ranking);
  type.Field("icon", &RankDisplay::icon);
  type.Field("slider", &RankDisplay::slider);
  type.Field("animateTime", &RankDisplay::animateTime);
  type.Field("text", &RankDisplay::text);
  type.Field("rankUpTrigger", &RankDisplay::rankUpTrigger);
  type.Field("fillingBool", &RankDisplay::fillingBool);
  type.ReadOnly("ourScoreValue", [](const RankDisplay& d) { return d.ourScoreValue; });
  type.Operation("UpdateDisplay", [](RankDisplay& d) { d.UpdateDisplay(); });
  type.Operation("OnRankUpdate", [](RankDisplay& d) { d.OnRankUpdate(); });
  type.Operation("NextLevel", [](RankDisplay& d) { d.NextLevel(); });
}
