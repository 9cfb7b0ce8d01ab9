#pragma once
// Second-order low-pass and high-pass filters (the "audio EQ cookbook"
// designs), used by the filter components on a voice. Coefficients are made
// on the main thread; the mixer only runs them.
namespace engine {

struct BiquadCoefficients {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;  // normalised so that a0 = 1
};

struct BiquadState {
  float z1 = 0, z2 = 0;
  float Run(const BiquadCoefficients& c, float x) {
    const float y = c.b0 * x + z1;
    z1 = c.b1 * x - c.a1 * y + z2;
    z2 = c.b2 * x - c.a2 * y;
    return y;
  }
};

// `cutoff` in Hz is kept between 10 Hz and just below half the sample rate;
// `q` (resonance) at 0.1 or more.
BiquadCoefficients LowPassCoefficients(float cutoff, float q, float sampleRate);
BiquadCoefficients HighPassCoefficients(float cutoff, float q, float sampleRate);

}  // namespace engine
