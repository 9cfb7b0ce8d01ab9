#pragma once
// Named axes and buttons: each maps keys (and optionally the primary
// pointer) to a value in [-1, 1]. The raw value is +1 while a positive key
// is held, -1 while a negative one is, 0 for both or neither; the smoothed
// value moves towards it at `sensitivity` units per second and falls back to
// 0 at `gravity` units per second. A button is an axis with positive keys
// only, held while any of them is.
#include <string>
#include <vector>

namespace engine {

struct InputAxis {
  std::string name;
  std::vector<int> positiveKeys;
  std::vector<int> negativeKeys;
  bool primaryPointer = false;  // the primary pointer counts as a positive key
  float gravity = 3;
  float sensitivity = 3;
  bool snap = true;  // reversing direction restarts from 0
  float value = 0;   // smoothed value, advanced once per frame
};

// Horizontal (Left/A, Right/D), Vertical (Down/S, Up/W), Fire1 (left Ctrl and
// the primary pointer), Fire2 (left Alt), Fire3 (left Shift).
std::vector<InputAxis> DefaultInputAxes();

// One frame of smoothing: moves `axis.value` towards `raw`.
void AdvanceAxis(InputAxis& axis, float raw, float deltaSeconds);

}  // namespace engine
