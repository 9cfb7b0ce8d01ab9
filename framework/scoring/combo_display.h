#pragma once
// ComboDisplay: the panel that follows a combo. New points show the panel,
// fire "AddPoints" and show the chain's points; a new count (or the reset)
// fires "AddCombo" and shows the count, whose display is active only from 2
// on; a cancel fires "Cancel". Each moment may play its clip through the
// audio manager. Triggers fire only with showWithAnimation.
#include "engine/audio/audio_clip.h"
#include "framework/scoring/combo_scoring.h"
#include "framework/ui/display_behaviour.h"
#include "framework/ui/ui_display.h"

namespace Quillon::Scoring {

class ComboDisplay : public engine::ComponentOf<ComboDisplay, DisplayBehaviour> {
 public:
  static constexpr const char* SCORE_TRIGGER = "AddPoints";
  static constexpr const char* COMBO_TRIGGER = "AddCombo";
  static constexpr const char* CANCEL_TRIGGER = "Cancel";

  engine::Ref<ComboScoring> combo;
  engine::Ref<UI::UIDisplay> counterDisplay;
  engine::Ref<UI::UIDisplay> scoreDisplay;
  engine::Ref<engine::AudioClip> counterClip;  // optional
  engine::Ref<engine::AudioClip> pointsClip;   // optional
  engine::Ref<engine::AudioClip> cancelClip;   // optional

  ComboDisplay() = default;
  // A copy listens for itself.
  ComboDisplay(const ComboDisplay& other);

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnPoints();
  void OnCount();
  void OnCancel();
  void Fire(const char* trigger);
  static void Play(engine::AudioClip* clip);

  engine::Ref<ComboScoring> listened_;
  engine::CallbackToken points_{}, count_{}, cancel_{};
};

}  // namespace Quillon::Scoring
