/*
 * Turns a combo's three notifications into text, animator triggers and sounds. Awake subscribes
 * one handler to each and OnDestroy takes them off again; in between, the point and count handlers
 * read the combo afresh at each call, so no copy of the chain's state is kept here.
 */
#include "framework/scoring/combo_display.h"

#include "engine/reflect/type_builder.h"
#include "framework/audio/audio_manager.h"

namespace Quillon::Scoring {

// The subscription state stays at its defaults: with copied tokens, destroying the copy would
// unsubscribe the handlers of the original.
ComboDisplay::ComboDisplay(const ComboDisplay& other)
    : ComponentOf(other),
      combo(other.combo),
      counterDisplay(other.counterDisplay),
      scoreDisplay(other.scoreDisplay),
      counterClip(other.counterClip),
      pointsClip(other.pointsClip),
      cancelClip(other.cancelClip) {}

void ComboDisplay::Awake() {
  ComboScoring* c = combo.get();
  if (!c) return;
  // Tokens are valid only for the combo that issued them, and `combo` can be reassigned later, so
  // OnDestroy goes by this reference.
  listened_ = combo;
  points_ = c->onIncrementPoints.Subscribe([this] { OnPoints(); });
  count_ = c->onComboUpdated.Subscribe([this] { OnCount(); });
  cancel_ = c->onComboCancel.Subscribe([this] { OnCancel(); });
}

void ComboDisplay::OnDestroy() {
  if (ComboScoring* c = listened_.get()) {
    c->onIncrementPoints.Unsubscribe(points_);
    c->onComboUpdated.Unsubscribe(count_);
    c->onComboCancel.Unsubscribe(cancel_);
  }
  DisplayBehaviour::OnDestroy();
}

void ComboDisplay::Fire(const char* trigger) {
  if (!showWithAnimation) return;
  if (engine::Animator* animator = Anim()) animator->SetTrigger(trigger);
}

void ComboDisplay::Play(engine::AudioClip* clip) {
  if (!clip) return;
  if (Audio::AudioManager* audio = Audio::AudioManager::Instance()) audio->PlayAudio(clip);
}

void ComboDisplay::OnPoints() {
  ComboScoring* c = combo.get();
  if (!c) return;
  Show();
  Fire(SCORE_TRIGGER);
  if (UI::UIDisplay* shown = scoreDisplay.get()) shown->SetDisplayText(Formatting::Number(c->Value()));
  Play(pointsClip.get());
}

void ComboDisplay::OnCount() {
  ComboScoring* c = combo.get();
  if (!c) return;
  Fire(COMBO_TRIGGER);
  if (UI::UIDisplay* shown = counterDisplay.get()) {
    shown->gameObject().SetActive(c->CurrentCombo() > 1);
    shown->SetDisplayText(Formatting::Number(c->CurrentCombo()));
  }
  Play(counterClip.get());
}

// Cancel() resets the chain before it raises this, so OnCount has already run with a count of 0:
// the counter is hidden and COMBO_TRIGGER fired before CANCEL_TRIGGER.
void ComboDisplay::OnCancel() {
  Fire(CANCEL_TRIGGER);
  Play(cancelClip.get());
}

}  // namespace Quillon::Scoring

using Quillon::Scoring::ComboDisplay;
REFLECT_TYPE(ComboDisplay, Quillon::DisplayBehaviour) {
  type.Field("combo", &ComboDisplay::combo);
  type.Field("counterDisplay", &ComboDisplay::counterDisplay);
  type.Field("scoreDisplay", &ComboDisplay::scoreDisplay);
  type.Field("counterClip", &ComboDisplay::counterClip);
  type.Field("pointsClip", &ComboDisplay::pointsClip);
  type.Field("cancelClip", &ComboDisplay::cancelClip);
}
