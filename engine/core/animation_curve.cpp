#include "engine/core/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/log.h"

namespace engine {

namespace {

bool KeyTimeLess(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// Cubic Hermite between k0 and k1 at t, t0 <= t <= t1. An infinite tangent on
// either side makes the segment a step that holds the left value.
float EvaluateSegment(const Keyframe& k0, const Keyframe& k1, float t) {
  const float dt = k1.time - k0.time;
  if (!(dt > 0)) return k0.value;
  const float m0 = k0.outTangent;
  const float m1 = k1.inTangent;
  if (std::isinf(m0) || std::isinf(m1)) return k0.value;

  const float s = (t - k0.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * m0 + h01 * k1.value + h11 * dt * m1;
}

// Maps a time outside [start, start + span] back into it. Answers false when
// the mode clamps instead (every mode other than Loop and PingPong, including
// values not known to this build that may come from saved data).
bool WrapTime(WrapMode mode, float start, float span, float& time) {
  if (mode != WrapMode::Loop && mode != WrapMode::PingPong) return false;
  if (!(span > 0)) return false;
  const float rel = time - start;
  float u;
  if (mode == WrapMode::Loop) {
    u = std::fmod(rel, span);
    if (u < 0) u += span;
  } else {
    const float period = 2 * span;
    u = std::fmod(rel, period);
    if (u < 0) u += period;
    if (u > span) u = period - u;
  }
  time = start + u;
  return true;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keysIn) : keys(std::move(keysIn)) {
  std::stable_sort(keys.begin(), keys.end(), KeyTimeLess);
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, value, 0, 0}});
  return AnimationCurve({Keyframe{timeStart, value, 0, 0}, Keyframe{timeEnd, value, 0, 0}});
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, valueStart, 0, 0}});
  const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve(
      {Keyframe{timeStart, valueStart, slope, slope}, Keyframe{timeEnd, valueEnd, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, valueStart, 0, 0}});
  return AnimationCurve({Keyframe{timeStart, valueStart, 0, 0}, Keyframe{timeEnd, valueEnd, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  const Keyframe& first = keys.front();
  const Keyframe& last = keys.back();
  if (keys.size() == 1) return first.value;

  if (time < first.time) {
    if (!WrapTime(preWrapMode, first.time, last.time - first.time, time)) return first.value;
  } else if (time > last.time) {
    if (!WrapTime(postWrapMode, first.time, last.time - first.time, time)) return last.value;
  }
  // Rounding in the wrap may land a hair outside; a NaN time lands on the first key.
  if (!(time > first.time)) return first.value;
  if (!(time < last.time)) return last.value;

  // First key strictly after `time`; the segment starts at the key before it.
  // The clamp keeps the indices valid even if `keys` was filled out of order.
  const auto it =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const size_t hi = std::clamp<size_t>(static_cast<size_t>(it - keys.begin()), 1, keys.size() - 1);
  return EvaluateSegment(keys[hi - 1], keys[hi], time);
}

int AnimationCurve::AddKey(const Keyframe& key) {
  if (std::isnan(key.time)) {
    Log::Error("AnimationCurve.AddKey: key time is not a number");
    return -1;
  }
  const auto it = std::lower_bound(keys.begin(), keys.end(), key, KeyTimeLess);
  if (it != keys.end() && it->time == key.time) return -1;
  const auto inserted = keys.insert(it, key);
  return static_cast<int>(inserted - keys.begin());
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
  if (index < 0 || index >= length()) {
    Log::Error("AnimationCurve.MoveKey: index " + std::to_string(index) + " is out of range (" +
               std::to_string(keys.size()) + " keys)");
    return -1;
  }
  Keyframe moved = key;
  const float oldTime = keys[index].time;
  keys.erase(keys.begin() + index);
  const auto clash = std::lower_bound(keys.begin(), keys.end(), moved, KeyTimeLess);
  if (std::isnan(moved.time) || (clash != keys.end() && clash->time == moved.time)) {
    moved.time = oldTime;
  }
  // upper_bound keeps the moved key after any old duplicates of its time.
  const auto at = std::upper_bound(keys.begin(), keys.end(), moved, KeyTimeLess);
  const auto inserted = keys.insert(at, moved);
  return static_cast<int>(inserted - keys.begin());
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) {
    Log::Error("AnimationCurve.RemoveKey: index " + std::to_string(index) + " is out of range (" +
               std::to_string(keys.size()) + " keys)");
    return;
  }
  keys.erase(keys.begin() + index);
}

}  // namespace engine
