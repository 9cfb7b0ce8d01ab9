// The run's touch pad and the automatic steering.
#include <gtest/gtest.h>

#include "game/run/axis_touch_pad.h"
#include "game/run/test_input.h"
#include "tests/game/player_fixture.h"

namespace {

// Reads the axis from the virtual input that the pad feeds, which can differ from pad.value.
float Axis(PlayerWorld& w) { return w.world->input().virtualInput().GetAxis("Horizontal"); }

TEST(AxisTouchPad, IgnoresTouchesDuringTheDelayAndStartsTheRunOnce) {
  PlayerWorld w;
  auto& tutorial = w.world.CreateObject("Tutorial");
  auto& pad = w.world.CreateObject("Pad").AddComponent<AxisTouchPad>();
  pad.tutorial = &tutorial;
  const float width = static_cast<float>(w.world->platform().screenWidth);

  w.world.Tap({width * 0.75f, 100});  // 0.2 s after enabling: ignored
  w.world.Step(3);
  EXPECT_EQ(w.run.starts, 0);
  EXPECT_TRUE(tutorial.activeSelf());
  EXPECT_FLOAT_EQ(Axis(w), 0);

  w.world.Step(6);  // past minTouchDelay
  // The press sets the origin of the drag, so the axis stays 0 until the pointer moves.
  w.world.PointerDown({width * 0.5f, 100});
  w.world.Step();
  EXPECT_EQ(w.run.starts, 1);
  EXPECT_FALSE(tutorial.activeSelf());
  EXPECT_FLOAT_EQ(Axis(w), 0);
  w.world.PointerMove({width * 0.9f, 100});
  w.world.Step();
  // Drag mode: (pointer x − press x) ÷ width × sensitivity, clamped to [−1, 1].
  EXPECT_NEAR(pad.value, 0.4f * 1.5f, 1e-5f);
  // 0.4 × 1.5 = 0.6 lies inside the range, so the axis equals the pad's value.
  EXPECT_NEAR(Axis(w), 0.6f, 1e-5f);
  w.world.PointerUp({width * 0.9f, 100});
  w.world.Step();
  // A new press takes a new origin, here 0.9 of the width, so the next move is measured from
  // there.
  w.world.PointerDown({width * 0.9f, 100});
  w.world.Step();
  w.world.PointerMove({width * 0.1f, 100});
  w.world.Step();
  EXPECT_NEAR(pad.value, -0.8f * 1.5f, 1e-5f);
  // The pad's own value is −0.8 × 1.5 = −1.2; the clamp shows in the axis alone.
  EXPECT_FLOAT_EQ(Axis(w), -1);
  w.world.PointerUp({width * 0.1f, 100});
  w.world.Step();
  EXPECT_FLOAT_EQ(Axis(w), -1);  // the axis keeps its last value
  w.world.Tap({width * 0.5f, 100});
  w.world.Step(3);
  EXPECT_EQ(w.run.starts, 1);

  // Enabled again, it re-arms.
  pad.SetEnabled(false);
  // Disabling removes the axis, and enabling creates it again at 0 instead of the −1 it held
  // before.
  EXPECT_FALSE(w.world->input().virtualInput().AxisExists("Horizontal"));
  pad.SetEnabled(true);
  EXPECT_FLOAT_EQ(Axis(w), 0);
  // The touch delay runs again after enabling, and 11 steps of 0.1 s take the pad past it.
  w.world.Step(11);
  w.world.Tap({width * 0.5f, 100});
  EXPECT_EQ(w.run.starts, 2);
}

TEST(AxisTouchPad, TappingModeSteersByThePointerAcrossTheScreen) {
  PlayerWorld w;
  w.run.tapping = true;
  auto& pad = w.world.CreateObject("Pad").AddComponent<AxisTouchPad>();
  pad.minTouchDelay = 0;
  const float width = static_cast<float>(w.world->platform().screenWidth);
  w.world.Step();
  w.world.PointerDown({width * 0.6f, 100});
  w.world.Step();
  // Tapping measures from the middle of the screen in half widths: 0.6 × 2 − 1 = 0.2, with no drag
  // needed.
  EXPECT_NEAR(pad.value, 0.2f * 1.5f, 1e-5f);
  EXPECT_NEAR(Axis(w), 0.3f, 1e-5f);
}

TEST(AxisTouchPad, TouchesOutsideThePadDoNothing) {
  PlayerWorld w;
  auto& pad = w.world.CreateObject("Pad").AddComponent<AxisTouchPad>();
  // Without a delay, the press can be ignored only for lying outside the rectangle.
  pad.minTouchDelay = 0;
  pad.screenRect = {0, 0, 200, 200};
  w.world.Step();
  w.world.PointerDown({500, 500});
  w.world.Step();
  EXPECT_FALSE(pad.m_Dragging);
  EXPECT_EQ(w.run.starts, 0);
}

TEST(TestInput, AimsAtTheNextTileRelativeToTheRowAtALimitedRate) {
  PlayerWorld w;
  w.run.rowX = 1;
  w.AddTile(0, 0);
  w.AddTile(3, 2);
  w.AddTile(1, 4);
  auto& movement = w.AddPlayer({0, 0, 0});
  TestInput input;
  // Equal ends leave one possible offset, which makes the expected values exact.
  input.targetOffset = {0.5f, 0.5f};
  input.smooth = 1;  // 0.1 per frame of 0.1 s
  w.world.Step();
  EXPECT_NEAR(input.GetAxis("ignored"), 0.1f, 1e-6f);
  // No step passes between these calls, so each may move the input by 0.1. Seven cover the
  // remaining 0.65, and the rest show that it does not overshoot.
  for (int i = 0; i < 20; ++i) input.GetAxis("Horizontal");
  // d = 3 − 1 = 2; (2 − 0.5) ÷ 2.
  EXPECT_NEAR(input.input, 0.75f, 1e-6f);
  EXPECT_EQ(input.targetTile.get(), w.run.tiles[1]);

  // The next target lies on the row's line: sign(0) is +1.
  movement.Continue(w.run.tiles[1], w.run.tiles[2]);
  // The limit is now 100 per frame, so one call reaches the target: (0 − 0.5) ÷ 2 = −0.25.
  input.smooth = 1000;
  EXPECT_NEAR(input.GetAxis("Horizontal"), -0.25f, 1e-6f);
  EXPECT_EQ(input.targetTile.get(), w.run.tiles[2]);
  input.OnEnable();
  EXPECT_FLOAT_EQ(input.input, 0);
}

TEST(TestInput, DrawsAnOffsetForEachNewTarget) {
  PlayerWorld w;
  w.AddTile(0, 0);
  w.AddTile(4, 2);
  w.AddTile(4, 4);
  auto& movement = w.AddPlayer({0, 0, 0});
  TestInput input;
  input.targetOffset = {0.2f, 0.6f};
  input.GetAxis("Horizontal");
  const float first = input.setTargetOffset;
  EXPECT_GE(first, 0.2f);
  EXPECT_LE(first, 0.6f);
  input.GetAxis("Horizontal");
  EXPECT_EQ(input.setTargetOffset, first);  // same target, same offset
  movement.Continue(w.run.tiles[1], w.run.tiles[2]);
  input.GetAxis("Horizontal");
  // The second draw is checked by range alone, since it could happen to equal the first.
  EXPECT_GE(input.setTargetOffset, 0.2f);
  EXPECT_LE(input.setTargetOffset, 0.6f);
}

}  // namespace
