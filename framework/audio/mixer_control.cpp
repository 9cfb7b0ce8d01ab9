/*
 * Keeps one float in three places in step: the `value` field, the mixer's parameter and the stored
 * preference. OnEnable builds the key and finds the widgets, then Revert loads the stored level
 * into all of them. Later changes reach the mixer through SetValueDb, and Update sends a `value`
 * that was written directly. Only Save writes the preference.
 */
#include "framework/audio/mixer_control.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_builder.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon::Audio {

float MixerControl::Value() {
  if (audioMixer) audioMixer->GetFloat(parameterName, value);
  return value;
}

void MixerControl::SetValueDb(float decibels) {
  value = decibels;
  if (audioMixer) audioMixer->SetFloat(parameterName, value);
}

bool MixerControl::IsOn() const { return inverseToggle ? value == offValue : value != offValue; }

// The level read from the mixer is the fallback for a key that was never saved. The widgets are
// set without notification, so that showing the level does not call back into Toggle or SetValue.
// A stored -20 dB puts the slider at 0.1.
void MixerControl::Revert() {
  const float current = Value();
  value = PersistentData::GetFloat(storageKey, current);
  if (toggle) toggle->SetIsOnWithoutNotify(IsOn());
  if (slider) slider->SetValueWithoutNotify(std::pow(10.0f, value / 20.0f));
  SetValueDb(value);
}

void MixerControl::Toggle(bool on) {
  if (!audioMixer || parameterName.empty()) return;
  const bool towardsOff = inverseToggle ? on : !on;
  if (towardsOff) {
    // Value() reads the mixer first, so a level changed elsewhere is compared, not a stale field.
    if (Value() != offValue) SetValueDb(offValue);
  } else {
    SetValueDb(onValue);
  }
}

void MixerControl::SetValue(float level) {
  // log10 of 0 (or of anything not above it) is no level: that is silence.
  const float decibels = level > 0 && std::isfinite(level) ? 20.0f * std::log10(level) : -80.0f;
  // A level of 0.5 gives about -6 dB; from 10 upwards the result stays at 20 dB.
  SetValueDb(std::clamp(decibels, -80.0f, 20.0f));
}

void MixerControl::Save() { PersistentData::SetFloat(storageKey, value); }

void MixerControl::OnEnable() {
  // Must come before Revert, which reads the preference under this key.
  storageKey = std::string(PREFS_KEY) + parameterName;
  slider = GetComponent<engine::Slider>();
  toggle = GetComponent<engine::Toggle>();
  Revert();
  lastValue = value;
}

void MixerControl::Update() {
  if (value != lastValue) SetValueDb(value);
  lastValue = value;
}

}  // namespace Quillon::Audio

REFLECT_TYPE(Quillon::Audio::MixerControl, engine::Component) {
  using Quillon::Audio::MixerControl;
  type.Field("audioMixer", &MixerControl::audioMixer);
  type.Field("parameterName", &MixerControl::parameterName);
  type.Field("value", &MixerControl::value);
  type.Field("isToggle", &MixerControl::isToggle);
  type.Field("onValue", &MixerControl::onValue);
  type.Field("offValue", &MixerControl::offValue);
  type.Field("inverseToggle", &MixerControl::inverseToggle);
  type.Operation<&MixerControl::Revert>("Revert");
  type.Operation<&MixerControl::Toggle>("Toggle");
  type.Operation<&MixerControl::SetValue>("SetValue");
  type.Operation<&MixerControl::Save>("Save");
}
