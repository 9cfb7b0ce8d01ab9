/*
 * Keeps the cutoff and resonance of a filter component in range and passes changes on to the
 * AudioSource of the same object. The setters store a value and call Changed, while enabling and
 * disabling attach and detach the filter; the biquad coefficients are worked out on request from
 * the current values.
 */
#include "engine/audio/audio_filters.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/reflect/type_builder.h"

namespace engine {

void AudioFilter::SetCutoffFrequency(float hz) {
  // Infinity and NaN fall back to the default of 5000 Hz, not to the nearest limit.
  const float cutoff = std::isfinite(hz) ? std::clamp(hz, 10.0f, 22000.0f) : 5000.0f;
  // Compared after clamping, so asking for 30000 while at 22000 notifies nobody.
  if (cutoff == cutoff_) return;
  cutoff_ = cutoff;
  Changed();
}

void AudioFilter::SetResonanceQ(float q) {
  const float resonance = std::isfinite(q) ? std::clamp(q, 1.0f, 10.0f) : 1.0f;
  if (resonance == q_) return;
  q_ = resonance;
  Changed();
}

BiquadCoefficients AudioFilter::Coefficients() const {
  return kind_ == Kind::LowPass ? LowPassCoefficients(cutoff_, q_, kAudioSampleRate)
                                : HighPassCoefficients(cutoff_, q_, kAudioSampleRate);
}

void AudioFilter::Changed() {
  // Without a source the new value is simply kept, and Coefficients uses it later.
  if (AudioSource* source = GetComponent<AudioSource>()) source->SettingsChanged();
}

void AudioFilter::OnEnable() {
  if (AudioSource* source = GetComponent<AudioSource>()) source->AttachFilter(this);
}

void AudioFilter::OnDisable() {
  if (AudioSource* source = GetComponent<AudioSource>()) source->DetachFilter(this);
}

}  // namespace engine

REFLECT_TYPE(engine::AudioFilter, engine::Component) {
  using engine::AudioFilter;
  type.Property("cutoffFrequency", &AudioFilter::cutoffFrequency, &AudioFilter::SetCutoffFrequency);
}

REFLECT_TYPE(engine::AudioLowPassFilter, engine::AudioFilter) {
  type.Property("lowpassResonanceQ", &engine::AudioFilter::resonanceQ, &engine::AudioFilter::SetResonanceQ);
}

REFLECT_TYPE(engine::AudioHighPassFilter, engine::AudioFilter) {
  type.Property("highpassResonanceQ", &engine::AudioFilter::resonanceQ, &engine::AudioFilter::SetResonanceQ);
}
