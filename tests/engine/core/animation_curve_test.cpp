/*
 * Checks how a keyframe curve is evaluated between its keys, wrapped outside them, edited, and
 * protected from bad input. Evaluation is one table of curves, times and expected values. Edits
 * run in sequence on a single curve, so each expected index depends on the edits before it. Keys
 * are written as time, value, incoming tangent and outgoing tangent.
 */
#include "engine/core/animation_curve.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// As a tangent, infinity turns a segment into a step that holds the left key's value until the
// next key's time.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Works on its own copy, so one base curve can be reused with different wrap modes.
AnimationCurve Wrapped(AnimationCurve curve, WrapMode pre, WrapMode post) {
  curve.preWrapMode = pre;
  curve.postWrapMode = post;
  return curve;
}

struct Case {
  std::string name;
  AnimationCurve curve;
  float time;
  float expected;
};

TEST(AnimationCurveTest, EvaluatesTableOfCases) {
  // Slope 2 from (0, 0) to (2, 4); the shifted one runs from (1, 0) to (3, 4).
  const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
  const AnimationCurve shifted = AnimationCurve::Linear(1, 0, 3, 4);
  const AnimationCurve loop = Wrapped(line, WrapMode::Loop, WrapMode::Loop);
  const AnimationCurve ping = Wrapped(line, WrapMode::PingPong, WrapMode::PingPong);
  const AnimationCurve once = Wrapped(line, WrapMode::Once, WrapMode::Clamp);
  const AnimationCurve byDefault = Wrapped(line, WrapMode::Default, WrapMode::Default);
  // Both numbers are cast in to act as modes the curve does not recognise; the table expects them
  // to clamp to the end keys.
  const AnimationCurve unknown = Wrapped(line, static_cast<WrapMode>(3), static_cast<WrapMode>(99));
  // Hand-computed at s = 0.25, dt = 2: h00 0.84375, h10 0.140625, h01 0.15625,
  // h11 -0.046875 -> 0.84375*1 + 0.140625*2*2 + 0.15625*3 - 0.046875*2*(-1) = 1.96875.
  const AnimationCurve hermite({{1, 1, 0, 2}, {3, 3, -1, 0}});
  // Only the first segment is a step. The second has flat tangents, so halfway from 5 to 9 it
  // gives 7.
  const AnimationCurve stepOut({{0, 1, 0, kInf}, {1, 5, 0, 0}, {2, 9, 0, 0}});
  // An infinite tangent on the arriving side is enough to make the step too.
  const AnimationCurve stepIn({{0, 1, 0, 0}, {1, 5, -kInf, 0}});
  // One key leaves no range to loop or bounce over, so both sides must give its value, 3.
  const AnimationCurve single = Wrapped(AnimationCurve({{2, 3, 1, 1}}), WrapMode::Loop, WrapMode::PingPong);
  // Two keys at the same time give a period of 0, which cannot be divided by; looping falls back
  // to clamping, and time 3 gives the last value, 5.
  const AnimationCurve zeroSpan =
      Wrapped(AnimationCurve({{1, 2, 0, 0}, {1, 5, 0, 0}}), WrapMode::Loop, WrapMode::Loop);

  // Looping over 0 to 2 shifts time by whole periods: -7.5 plus 8 is 0.5, which gives 1. Ping-pong
  // repeats every 4 and runs backwards in the second half: 2.5 reflects to 1.5, which gives 3. For
  // the shifted line, 3.5 loops to 1.5, half a unit past its start, which gives 1.
  const std::vector<Case> cases = {
      {"empty", AnimationCurve(), 1, 0},
      {"one key before", single, -5, 3},
      {"one key after", single, 9, 3},
      {"linear inside", line, 0.5f, 1},
      {"linear at last key", line, 2, 4},
      {"constant inside", AnimationCurve::Constant(0, 2, 7), 1, 7},
      {"constant after", AnimationCurve::Constant(0, 2, 7), 10, 7},
      {"ease midpoint", AnimationCurve::EaseInOut(0, 0, 2, 10), 1, 5},
      {"ease quarter", AnimationCurve::EaseInOut(0, 0, 2, 10), 0.5f, 1.5625f},
      {"hermite by hand", hermite, 1.5f, 1.96875f},
      {"step out tangent holds left", stepOut, 0.99f, 1},
      {"step reaches next key at its time", stepOut, 1, 5},
      {"step only in its own segment", stepOut, 1.5f, 7},
      {"step in tangent holds left", stepIn, 0.5f, 1},
      {"clamp forever before", line, -1, 0},
      {"clamp forever after", line, 5, 4},
      {"once before", once, -1, 0},
      {"clamp after", once, 7, 4},
      {"default before", byDefault, -3, 0},
      {"default after", byDefault, 3, 4},
      {"unknown mode clamps before", unknown, -3, 0},
      {"unknown mode clamps after", unknown, 3, 4},
      {"loop after", loop, 2.5f, 1},
      {"loop after whole periods", loop, 4, 0},
      {"loop before", loop, -0.5f, 3},
      {"loop far before", loop, -7.5f, 1},
      {"loop from a shifted start", Wrapped(shifted, WrapMode::Loop, WrapMode::Loop), 3.5f, 1},
      {"loop before a shifted start", Wrapped(shifted, WrapMode::Loop, WrapMode::Loop), 0.5f, 3},
      {"ping-pong after, going back", ping, 2.5f, 3},
      {"ping-pong after, back at start", ping, 4, 0},
      {"ping-pong after, forward again", ping, 5, 2},
      {"ping-pong before", ping, -0.5f, 1},
      {"ping-pong far before", ping, -3, 2},
      {"ping-pong shifted", Wrapped(shifted, WrapMode::PingPong, WrapMode::PingPong), 3.5f, 3},
      {"mixed: loop before, clamp after", Wrapped(line, WrapMode::Loop, WrapMode::ClampForever), 5, 4},
      {"loop over zero span clamps", zeroSpan, 3, 5},
      {"not-a-number time gives first key", line, std::nanf(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A NaN result fails as well, because its difference is never within the tolerance.
    EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f);
  }
}

TEST(AnimationCurveTest, EasyConstructorsWithEqualTimesGiveOneKey) {
  // With equal times the slope would be 3 / 0, so only the first value is kept, with flat
  // tangents.
  EXPECT_EQ(AnimationCurve::Linear(1, 2, 1, 5).keys, (std::vector<Keyframe>{{1, 2, 0, 0}}));
  EXPECT_EQ(AnimationCurve::EaseInOut(1, 2, 1, 5).length(), 1);
  EXPECT_EQ(AnimationCurve::Constant(1, 1, 5).length(), 1);
  EXPECT_EQ(AnimationCurve::Linear(0, 0, 2, 4).keys, (std::vector<Keyframe>{{0, 0, 2, 2}, {2, 4, 2, 2}}));
}

TEST(AnimationCurveTest, KeysStaySortedThroughEdits) {
  AnimationCurve curve({{2, 20, 0, 0}, {0, 0, 0, 0}});
  EXPECT_EQ(curve.keys[0].time, 0);  // the constructor sorts

  // AddKey returns the index where the key lands. From times 0 and 2, adding 1, 3 and -1 gives
  // indexes 1, 3 and 0, and the refused duplicate leaves five keys.
  EXPECT_EQ(curve.AddKey({1, 10, 0, 0}), 1);
  EXPECT_EQ(curve.AddKey({3, 30, 0, 0}), 3);
  EXPECT_EQ(curve.AddKey({-1, -10, 0, 0}), 0);
  EXPECT_EQ(curve.AddKey({1, 99, 0, 0}), -1);  // a key already sits at time 1
  EXPECT_EQ(curve.length(), 5);

  // Move the key at time -1 (index 0) past the others.
  EXPECT_EQ(curve.MoveKey(0, {2.5f, 25, 0, 0}), 3);
  // Moving onto an occupied time keeps the old time but takes the new value.
  EXPECT_EQ(curve.MoveKey(0, {2, 7, 0, 0}), 0);
  // Time 2 was taken, so the key stays at 0 and takes only the value 7.
  EXPECT_EQ(curve.keys[0], (Keyframe{0, 7, 0, 0}));

  // The times are now 0, 1, 2, 2.5 and 3, so this removes the key at time 1.
  curve.RemoveKey(1);
  std::vector<float> times;
  for (const Keyframe& k : curve.keys) times.push_back(k.time);
  EXPECT_EQ(times, (std::vector<float>{0, 2, 2.5f, 3}));
  EXPECT_NEAR(curve.Evaluate(2.25f), 22.5f, 1e-4f);  // flat tangents: ease midpoint
}

TEST(AnimationCurveTest, BadEditsAreLoggedAndChangeNothing) {
  // Has to exist before the edits for their errors to be captured.
  LogCapture capture(false);
  AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1);
  const AnimationCurve before = curve;

  EXPECT_EQ(curve.AddKey({std::nanf(""), 1, 0, 0}), -1);
  // With two keys the valid indexes are 0 and 1, so this is the first one past the end.
  EXPECT_EQ(curve.MoveKey(2, {0.5f, 1, 0, 0}), -1);
  EXPECT_EQ(curve.MoveKey(-1, {0.5f, 1, 0, 0}), -1);
  // Returns no result, so the log and the unchanged curve are the only signs of the refusal.
  curve.RemoveKey(5);

  EXPECT_EQ(curve, before);
  EXPECT_EQ(capture.Messages(LogLevel::Error),
            (std::vector<std::string>{
                "AnimationCurve.AddKey: key time is not a number",
                "AnimationCurve.MoveKey: index 2 is out of range (2 keys)",
                "AnimationCurve.MoveKey: index -1 is out of range (2 keys)",
                "AnimationCurve.RemoveKey: index 5 is out of range (2 keys)",
            }));
}

TEST(AnimationCurveTest, OutOfOrderKeysSetDirectlyDoNotCrash) {
  AnimationCurve curve;
  // Assigning the keys directly skips the sorting done by the constructor and AddKey. Results are
  // then only required to be finite, not to have particular values.
  curve.keys = {{2, 5, 0, 0}, {0, 1, 0, 0}, {1, 3, 0, 0}};
  for (float t : {-1.0f, 0.5f, 1.5f, 3.0f}) EXPECT_TRUE(std::isfinite(curve.Evaluate(t)));
}

}  // namespace
}  // namespace engine
