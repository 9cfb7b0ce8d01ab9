/*
 * Pushes a score's value or a combo's count into the slider found in Awake. Both classes work
 * alike: the change callback runs Show, which reads the current number afresh and skips a missing
 * source or slider. The callback captures `this`, so OnDestroy has to remove it before the
 * component goes away.
 */
#include "framework/scoring/score_sliders.h"

#include "engine/reflect/type_builder.h"

namespace Quillon::Scoring {

void ScoreSlider::Awake() {
  slider = GetComponent<engine::Slider>();
  if (Score* s = score.get()) token_ = s->OnScoreChanged.Subscribe([this] { Show(); });
  // The callback reports later changes only, so the starting value is shown here.
  Show();
}

void ScoreSlider::Show() {
  if (Score* s = score.get())
    if (engine::Slider* view = slider.get()) view->SetValue(static_cast<float>(s->Value()));
}

void ScoreSlider::OnDestroy() {
  if (Score* s = score.get()) s->OnScoreChanged.Unsubscribe(token_);
}

void ComboSlider::Awake() {
  slider = GetComponent<engine::Slider>();
  if (ComboScoring* c = combo.get()) token_ = c->onComboUpdated.Subscribe([this] { Show(); });
  Show();
}

void ComboSlider::Show() {
  // Sets the value alone; the slider's range is not touched here and has to suit the count.
  if (ComboScoring* c = combo.get())
    if (engine::Slider* view = slider.get()) view->SetValue(static_cast<float>(c->CurrentCombo()));
}

void ComboSlider::OnDestroy() {
  if (ComboScoring* c = combo.get()) c->onComboUpdated.Unsubscribe(token_);
}

REFLECT_TYPE(ScoreSlider, engine::Component) { type.Field("score", &ScoreSlider::score); }
REFLECT_TYPE(ComboSlider, engine::Component) { type.Field("combo", &ComboSlider::combo); }

}  // namespace Quillon::Scoring
