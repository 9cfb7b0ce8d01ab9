#pragma once
// Keyframed float curve evaluated as a cubic Hermite spline between keys,
// with wrap modes before the first and after the last key.
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// The integer values are stored in saved data; keep them stable.
enum class WrapMode : int { Default = 0, Once = 1, Clamp = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Takes the keys in any order and sorts them by time (stable for equal times).
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Two flat keys holding `value` from timeStart to timeEnd.
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);
  // A straight line: both keys carry the slope as in and out tangent.
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Flat tangents at both ends: an S-shaped ease that passes the mean value halfway.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

  std::vector<Keyframe> keys;
  WrapMode preWrapMode = WrapMode::ClampForever;
  WrapMode postWrapMode = WrapMode::ClampForever;

  // Value at `time`. Empty curve: 0; one key: its value. Never allocates.
  // Relies on `keys` being sorted by time, which the members below maintain.
  float Evaluate(float time) const;

  // Inserts the key in time order and answers its index, or -1 when a key
  // already sits at that time or the time is not a number.
  int AddKey(const Keyframe& key);
  // Replaces the key at `index` with `key` and re-sorts; answers the new index.
  // When another key already sits at key.time the old time is kept (as when
  // dragging a key in an editor). Answers -1 for an index out of range.
  int MoveKey(int index, const Keyframe& key);
  // Removes the key at `index`; an index out of range is logged and ignored.
  void RemoveKey(int index);
  // Number of keys.
  int length() const { return static_cast<int>(keys.size()); }

  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;
};

}  // namespace engine
