/*
 * Plays a character on small hand-placed rows of tiles and checks its steering, landing, jump
 * height, bounce feedback and input source. The tests add tiles before the player, because the
 * first tile added is the one it stands on and the second is the one it jumps to. Fields such as
 * lerpSpeed are then set, and run.playing is switched on where the row has to be in play before
 * frames are stepped. Loops over cases build a new world for each case, so no preference, log or
 * subscription count is carried along in the fixture object.
 */
#include "game/run/player_movement.h"

#include <gtest/gtest.h>

#include "framework/audio/audio_manager.h"
#include "framework/core/identification.h"
#include "framework/persistence/persistent_data.h"
#include "tests/game/player_fixture.h"

namespace {

using engine::Vector3;

// Runs idle frames, then `seconds` of play; answers the character's x.
float SteerFor(PlayerWorld& w, PlayerMovement& movement, float seconds) {
  // Two frames pass before play begins, so time spent idle would show up as extra distance if the
  // ramp counted it.
  w.world.Step(2);
  w.run.playing = true;
  // Rounded to the nearest frame, because a quotient just below a whole number would lose a frame
  // if it were truncated.
  w.world.Step(static_cast<int>(std::lround(seconds / w.world.frameDelta())));
  return movement.transform().position().x;
}

struct SteeringCase {
  bool tapping;
  float axis;
  float seconds;
  float expectedX;
};

// The tapping case with axis 1.5 shows where the ramp ends: at the rate of the half-second case, 2
// s would give 1.5 × 2 × 4 = 12, but 6 = 1.5 × 4 is expected, so the ramp must have stopped
// growing by then.
TEST(PlayerMovement, SteeringModesRampInAndDragIsClamped) {
  const SteeringCase cases[] = {
      {false, 1, 0.5f, 4},     // drag: 0 + 0.5 × 4 × 2
      {true, 1, 0.5f, 2},      // tapping: 0 + 0.5 × 4
      {false, 1, 2, 4},        // drag never beyond maxPosition
      {false, -1, 2, -4},      // nor minPosition
      {true, 1.5f, 2, 6},      // tapping follows the axis beyond the boundary
      {false, 0.25f, 0.5f, 1}  // 0.25 × 0.5 × 8
  };
  for (const auto& c : cases) {
    PlayerWorld w;
    w.run.tapping = c.tapping;
    w.AddTile(0, 0);
    // The next tile is far off at z 100, so no landing is due while the steering is measured.
    w.AddTile(0, 100);
    auto& movement = w.AddPlayer({0, 0, 0}, c.axis);
    movement.lerpSpeed = 1000;  // follow the target within the frame
    EXPECT_NEAR(SteerFor(w, movement, c.seconds), c.expectedX, 1e-4f)
        << "tapping " << c.tapping << " axis " << c.axis << " after " << c.seconds << " s";
  }
}

TEST(PlayerMovement, StaysIdleWhileNoRunPlays) {
  PlayerWorld w;
  w.AddTile(0, 0);
  w.AddTile(0, 100);
  auto& movement = w.AddPlayer({0, 0, 0}, 1);
  movement.lerpSpeed = 1000;
  w.world.Step(30);
  EXPECT_FLOAT_EQ(movement.transform().position().x, 0);
  // The start time keeps pace with the clock while idle, so a ramp measured from it begins at zero
  // when play begins.
  EXPECT_FLOAT_EQ(movement.startTime, static_cast<float>(engine::Time::GameTime()));
}

struct LandingCase {
  float playerX;
  bool lands;
};

// The tile is centred on x 0. An offset of 1.4 lands on either side, while exactly 1.5 is already
// a miss, so the edge itself does not count.
TEST(PlayerMovement, LandsWithinHalfItsWidthOfTheTile) {
  for (const auto& c : {LandingCase{1.4f, true}, LandingCase{1.5f, false}, LandingCase{-1.4f, true}}) {
    PlayerWorld w;
    auto& current = w.AddTile(0, -2);
    auto& next = w.AddTile(0, 0);  // arrived: the jump is complete
    w.AddTile(0.75f, 2);
    auto& movement = w.AddPlayer({c.playerX, 0, 0});
    // With no lerp the character keeps the x it was placed at, so the case decides the offset and
    // not the steering.
    movement.lerpSpeed = 0;
    int tests = 0;
    movement.OnNewTile.Subscribe([&] { ++tests; });
    w.run.playing = true;
    w.world.Step();
    EXPECT_EQ(tests, 1) << c.playerX;
    EXPECT_EQ(next.landings, c.lands ? 1 : 0) << c.playerX;
    EXPECT_EQ(current.landings, 0);
    // A miss also clears the current tile, while a hit moves it on and takes the target x from the
    // tile after, here 0.75.
    EXPECT_EQ(movement.CurrentTile(), c.lands ? static_cast<RowTile*>(&next) : nullptr) << c.playerX;
    if (c.lands) {
      EXPECT_FLOAT_EQ(movement.TargetX(), 0.75f);
      EXPECT_FLOAT_EQ(next.lastLanding.x, c.playerX);
    }
    w.world.Step();  // after a miss nothing is tested again
    EXPECT_EQ(tests, 1) << c.playerX;
  }
}

TEST(PlayerMovement, TileOnAnotherLayerIsNotLandedOnUntilItIs) {
  PlayerWorld w;
  w.AddTile(0, -2);
  auto& next = w.AddTile(0, 0);
  w.AddTile(0, 2);
  next.gameObject().SetLayer(3);
  auto& movement = w.AddPlayer({0, 0, 0});
  movement.tileLayer = engine::LayerMask::Of(0);
  w.run.playing = true;
  // The tile has arrived but its layer is outside the mask. Two frames bring neither a landing nor
  // a miss, since the current tile is kept; the test is only put off until the layer matches.
  w.world.Step(2);
  EXPECT_EQ(next.landings, 0);
  EXPECT_NE(movement.CurrentTile(), nullptr);
  next.gameObject().SetLayer(0);
  w.world.Step();
  EXPECT_EQ(next.landings, 1);
}

TEST(PlayerMovement, JumpValueFollowsTheCurveOverTheGap) {
  struct Case {
    float nextZ, playerZ, expected;
  };
  // Curve 0.1 at either tile, 0.8 halfway; tileSize 2.
  const Case cases[] = {
      {2, 1, 0.5f * 0.8f},   // adjacent tiles, midpoint
      {2, 0, 0.5f * 0.1f},   // at the current tile
      {2, 2, 0.5f * 0.1f},   // at the next tile
      {4, 2, 1.0f * 0.8f},   // over one empty slot: twice as high
      {4, 1, 1.0f * 0.45f},  // a quarter of the way: curve(0.5)
  };
  for (const auto& c : cases) {
    PlayerWorld w;
    w.AddTile(0, 0);
    auto& next = w.AddTile(0, c.nextZ);
    auto& movement = w.AddPlayer({0, 0, c.playerZ});
    // Curve time is 1 at the middle of the gap and falls to 0 at either tile. In the last case z 1
    // in a gap of 4 gives time 0.5, so 0.1 + 0.5 × 0.7 = 0.45. The factor is half the gap in
    // tiles: 4 / 2 × 0.5 = 1.
    movement.jumpCurve = engine::AnimationCurve::Linear(0, 0.1f, 1, 0.8f);
    EXPECT_NEAR(movement.GetJumpValue(), c.expected, 1e-5f) << c.nextZ << " " << c.playerZ;
    EXPECT_EQ(movement.NextTile(), &next);
  }
}

TEST(PlayerMovement, BounceVibratesOnlyWhileTheToggleIsOn) {
  PlayerWorld w;
  w.AddTile(0, 0);
  auto& movement = w.AddPlayer({0, 0, 0});
  int bounces = 0;
  movement.OnBounce.Subscribe([&] { ++bounces; });
  auto& platform = w.world->platform();

  movement.Bounce();
  EXPECT_EQ(bounces, 1);
  EXPECT_EQ(platform.vibrationCount, 1);
  EXPECT_EQ(platform.lastVibrationMilliseconds, 25);
  EXPECT_TRUE(w.world.logs().Contains("Vibration requested (25 ms): this device has no vibrator"));

  // The toggle governs the vibration alone: subscribers still hear of the second bounce while the
  // platform's count stays at 1.
  Quillon::PersistentData::SetInt("VibrationToggle", 0);
  movement.Bounce();
  EXPECT_EQ(bounces, 2);
  EXPECT_EQ(platform.vibrationCount, 1);

  Quillon::PersistentData::SetInt("VibrationToggle", 1);
  // Called without a bounce, to show that the request itself works once the toggle is back on.
  movement.Vibrate();
  EXPECT_EQ(platform.vibrationCount, 2);
}

TEST(PlayerMovement, WithoutBounceAudioABounceIsSilentAndQuiet) {
  // No identification, an entity without "BounceAudio", and one whose
  // "BounceAudio" is no sound collection (a content fault, named once).
  enum class Case { NoIdentification, NoData, WrongType };
  for (Case c : {Case::NoIdentification, Case::NoData, Case::WrongType}) {
    PlayerWorld w;
    Quillon::Entity entity("Runner", 901);
    if (c == Case::WrongType) entity.SetData("BounceAudio", std::string("hit.wav"));
    w.AddTile(0, 0);
    auto& movement = w.AddPlayer({0, 0, 0});
    if (c != Case::NoIdentification)
      movement.gameObject().AddComponent<Quillon::Identification>().entity = &entity;
    int bounces = 0;
    movement.OnBounce.Subscribe([&] { ++bounces; });
    // The identification is added after the player, so a frame passes to let the movement look for
    // its sounds before hits is checked.
    w.world.Step();
    EXPECT_EQ(movement.hits.get(), nullptr);
    movement.Bounce();
    EXPECT_EQ(bounces, 1);
    EXPECT_EQ(w.world.objects().FindObjectOfType<Quillon::Audio::AudioManager>(), nullptr)
        << "nothing to play: no audio manager is made";
    EXPECT_TRUE(w.world.logs().Messages(engine::LogLevel::Warning).empty());
    const std::vector<std::string> errors = w.world.logs().Messages(engine::LogLevel::Error);
    if (c == Case::WrongType) {
      // Stops here if the count is wrong, because errors[0] is read next.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("Runner does not have data for key BounceAudio"), std::string::npos)
          << errors[0];
    } else {
      EXPECT_TRUE(errors.empty());
    }
  }
}

TEST(PlayerMovement, ToggleAIEnabledFlipsThePreference) {
  PlayerWorld w;
  w.AddTile(0, 0);
  auto& movement = w.AddPlayer({0, 0, 0});
  EXPECT_EQ(Quillon::PersistentData::GetInt("AIEnabled", 0), 0);
  movement.ToggleAIEnabled();
  EXPECT_EQ(Quillon::PersistentData::GetInt("AIEnabled", 0), 1);
  movement.ToggleAIEnabled();
  EXPECT_EQ(Quillon::PersistentData::GetInt("AIEnabled", 0), 0);
}

TEST(PlayerMovement, InputObjectWithoutASourceLeavesNoSteering) {
  PlayerWorld w;
  w.AddTile(0, 0);
  w.AddTile(0, 100);
  // The axis starts at full deflection, so a source that survived the failed replacement would
  // carry the character to 4 within the second instead of leaving it at 0.
  auto& movement = w.AddPlayer({0, 0, 0}, 1);
  auto& other = w.world.CreateObject("Plain");
  movement.SetInputObject(&other);
  EXPECT_TRUE(w.world.logs().Contains("Cannot convert Plain to IInput"));
  movement.lerpSpeed = 1000;
  EXPECT_FLOAT_EQ(SteerFor(w, movement, 1), 0);
}

}  // namespace
