/*
 * Builds the default axes and, frame by frame, moves the value kept in an axis towards a raw value
 * that the caller passes to AdvanceAxis.
 */
#include "engine/input/input_axes.h"

#include <algorithm>

#include "engine/input/keys.h"

namespace engine {
namespace {

InputAxis Axis(std::string name, std::vector<int> negative, std::vector<int> positive) {
  InputAxis axis;
  axis.name = std::move(name);
  axis.negativeKeys = std::move(negative);
  axis.positiveKeys = std::move(positive);
  return axis;
}

// Buttons answer their axis value almost at once.
InputAxis Button(std::string name, std::vector<int> keys, bool pointer = false) {
  InputAxis axis = Axis(std::move(name), {}, std::move(keys));
  axis.primaryPointer = pointer;
  // At 1000 units per second a frame of 1 ms already covers the whole way from 0 to 1.
  axis.gravity = 1000;
  axis.sensitivity = 1000;
  axis.snap = false;
  return axis;
}

// Stopping at the target prevents overshoot; maxDelta must not be negative.
float MoveTowards(float current, float target, float maxDelta) {
  if (current < target) return std::min(current + maxDelta, target);
  return std::max(current - maxDelta, target);
}

}  // namespace

std::vector<InputAxis> DefaultInputAxes() {
  return {
      Axis("Horizontal", {Key::Left, Key::A}, {Key::Right, Key::D}),
      Axis("Vertical", {Key::Down, Key::S}, {Key::Up, Key::W}),
      Button("Fire1", {Key::LeftCtrl}, true),
      Button("Fire2", {Key::LeftAlt}),
      Button("Fire3", {Key::LeftShift}),
  };
}

void AdvanceAxis(InputAxis& axis, float raw, float deltaSeconds) {
  // A negative time would push the value away from its target.
  deltaSeconds = std::max(deltaSeconds, 0.0f);
  if (raw != 0) {
    // With value -0.6, raw 1, sensitivity 3 and a 0.02 s frame, snapping gives 0.06 where the
    // plain step would give -0.54.
    if (axis.snap && axis.value != 0 && (axis.value > 0) != (raw > 0)) axis.value = 0;
    axis.value = MoveTowards(axis.value, raw, axis.sensitivity * deltaSeconds);
  } else {
    axis.value = MoveTowards(axis.value, 0, axis.gravity * deltaSeconds);
  }
}

}  // namespace engine
