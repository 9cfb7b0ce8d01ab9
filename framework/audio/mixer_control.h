#pragma once
// MixerControl: one exposed level of a mixer (decibels) behind a slider or a
// toggle, saved in the preferences under "MixerControl" + the parameter's
// name. A slider shows the level as a linear 0 … 1 (10^(dB ÷ 20)) and
// SetValue turns its 0 … 1 back into decibels (0 gives -80 dB); a toggle
// switches between `onValue` and `offValue`.
#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/scene/component.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace Quillon::Audio {

class MixerControl : public engine::ComponentOf<MixerControl> {
 public:
  static constexpr const char* PREFS_KEY = "MixerControl";

  engine::Ref<engine::AudioMixer> audioMixer;
  std::string parameterName;
  float value = 0;
  bool isToggle = false;
  float onValue = 0;
  float offValue = -80;
  bool inverseToggle = false;
  std::string storageKey;
  float lastValue = 0;
  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::Toggle> toggle;

  // The mixer's parameter (read into `value`), and setting it.
  float Value();
  void SetValueDb(float decibels);
  bool IsOn() const;
  void Revert();
  void Toggle(bool on);
  // From a slider: a linear level 0 … 1.
  void SetValue(float level);
  void Save();

  void OnEnable() override;
  void Update() override;
};

}  // namespace Quillon::Audio
