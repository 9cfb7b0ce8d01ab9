#pragma once
// Low-pass and high-pass filters on the audio source of the same object
// (unless the source bypasses effects): second-order filters with a cut-off
// frequency in Hz and a resonance. A change reaches the mixer at the end of
// the frame.
#include "engine/audio/biquad.h"
#include "engine/scene/component.h"

namespace engine {

class AudioFilter : public Component {
 public:
  enum class Kind : uint8_t { LowPass, HighPass };

  Kind kind() const { return kind_; }
  float cutoffFrequency() const { return cutoff_; }
  void SetCutoffFrequency(float hz);  // 10 … 22000
  float resonanceQ() const { return q_; }
  void SetResonanceQ(float q);  // 1 … 10
  BiquadCoefficients Coefficients() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit AudioFilter(Kind kind) : kind_(kind) {}

 private:
  void Changed();

  Kind kind_;
  float cutoff_ = 5000;
  float q_ = 1;
};

class AudioLowPassFilter : public ComponentOf<AudioLowPassFilter, AudioFilter> {
 public:
  AudioLowPassFilter() : ComponentOf(Kind::LowPass) {}
};

class AudioHighPassFilter : public ComponentOf<AudioHighPassFilter, AudioFilter> {
 public:
  AudioHighPassFilter() : ComponentOf(Kind::HighPass) {}
};

}  // namespace engine
