/*
 * Works out the coefficients of a low-pass or high-pass biquad from cutoff, resonance and sample
 * rate, divided through by a0 as BiquadState::Run expects.
 */
#include "engine/audio/biquad.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

struct Shape {
  double cosW, alpha;
};

Shape ShapeOf(float cutoff, float q, float sampleRate) {
  const double nyquist = sampleRate * 0.5;
  // Staying below half the sample rate keeps the sine, and so alpha, above zero: at 48000 the
  // cutoff stops at 23760 Hz.
  const double f = std::clamp(static_cast<double>(cutoff), 10.0, nyquist * 0.99);
  const double w = 2 * M_PI * f / sampleRate;
  return {std::cos(w), std::sin(w) / (2 * std::max(static_cast<double>(q), 0.1))};
}

BiquadCoefficients Normalise(double b0, double b1, double b2, double a0, double a1, double a2) {
  return {static_cast<float>(b0 / a0), static_cast<float>(b1 / a0), static_cast<float>(b2 / a0),
          static_cast<float>(a1 / a0), static_cast<float>(a2 / a0)};
}

}  // namespace

BiquadCoefficients LowPassCoefficients(float cutoff, float q, float sampleRate) {
  const Shape s = ShapeOf(cutoff, q, sampleRate);
  const double b = (1 - s.cosW) / 2;
  return Normalise(b, 2 * b, b, 1 + s.alpha, -2 * s.cosW, 1 - s.alpha);
}

// The b terms add up to 0, so a constant input fades to nothing.
BiquadCoefficients HighPassCoefficients(float cutoff, float q, float sampleRate) {
  const Shape s = ShapeOf(cutoff, q, sampleRate);
  const double b = (1 + s.cosW) / 2;
  return Normalise(b, -2 * b, b, 1 + s.alpha, -2 * s.cosW, 1 - s.alpha);
}

}  // namespace engine
