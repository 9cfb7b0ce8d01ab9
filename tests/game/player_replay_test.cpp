/*
 * Checks the text form of a recorded run by writing it with WriteReplay and reading it back with
 * ReadReplay. The text is strictly ordered: version, level, seed and delta lines, then touches,
 * then frames, then one end line with the outcome. Reading answers true or fills in an error
 * message, and a refused text must leave the caller's replay as it was.
 */
#include "game/run/player_replay.h"

#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

// Holds values that a careless conversion would change: the largest 64-bit seed, fractions with no
// exact binary form, minus zero, the smallest denormal and the largest negative float. The touches
// name frames 12 and 14 although four frames are recorded, so reading must not tie one to the
// other.
PlayerReplay Sample() {
  PlayerReplay r;
  r.level = 3;
  r.seed = 18446744073709551615u;
  r.frameDelta = 1.0f / 60.0f;
  r.touches = {{12, true, 540, 300.5f}, {14, false, 540, 300.5f}};
  r.frames = {{0, 0},
              {-0.1f, 1.5f},
              {-0.0f, std::numeric_limits<float>::denorm_min()},
              {1, -std::numeric_limits<float>::max()}};
  r.outcome = "won";
  r.completion = 1.0f / 3.0f;
  r.score = -7;
  return r;
}

TEST(PlayerReplay, RoundTripsEveryValueExactly) {
  const PlayerReplay sample = Sample();
  PlayerReplay read;
  std::string error;
  // Stops on failure, since frames[2] is indexed below.
  ASSERT_TRUE(ReadReplay(WriteReplay(sample), read, error)) << error;
  EXPECT_EQ(read, sample);
  // Minus zero compares equal to zero, so the sign bit needs a check of its own.
  EXPECT_TRUE(std::signbit(read.frames[2].axis));  // -0 stays -0
  EXPECT_EQ(read.frames[2].characterX, std::numeric_limits<float>::denorm_min());
}

TEST(PlayerReplay, RefusesBadFilesWithTheLineAndKeepsNothing) {
  const std::string good = WriteReplay(Sample());
  struct Case {
    std::string text;
    std::string error;
  };
  // Each bad text is right up to its one fault, so the expected message can only come from that.
  // Cutting at "end" keeps the line break before it, which is why the missing end line is reported
  // and not a missing line end.
  const Case cases[] = {
      {"", "line 1: the header is incomplete"},
      {"hello\n", "line 1: not a replay"},
      {"bouncer-replay 2\n", "line 1: replay version 2 is not supported (this game reads 1)"},
      {"bouncer-replay 1\nlevel -1\n", "line 2: expected 'level <number>'"},
      {"bouncer-replay 1\nlevel 1\nseed x\n", "line 3: expected 'seed <number>'"},
      {"bouncer-replay 1\nlevel 1\nseed 1\ndelta 0x0p+0\n", "line 4: expected 'delta <seconds>'"},
      {"bouncer-replay 1\nlevel 1\nseed 1\ndelta inf\n", "line 4: expected 'delta <seconds>'"},
      {good.substr(0, good.size() - 1), "the last line has no line end (a cut-off file?)"},
      {good.substr(0, good.find("end")), "the end line is missing (a cut-off file?)"},
      {good + "frame 0x0p+0 0x0p+0\n", "nothing may follow the end line"},
      {"bouncer-replay 1\nlevel 1\nseed 1\ndelta 0x1p-6\nframe nan 0x0p+0\n", "line 5: expected 'frame"},
      {"bouncer-replay 1\nlevel 1\nseed 1\ndelta 0x1p-6\nframe 0x1p+0  0x0p+0\n", "line 5: malformed line"},
      {"bouncer-replay 1\nlevel 1\nseed 1\ndelta 0x1p-6\nframe 1.5 0x0p+0\n", "line 5: expected 'frame"},
      {"bouncer-replay 1\nlevel 1\nseed 1\ndelta 0x1p-6\ntouch 5 down 0x0p+0 0x0p+0\ntouch 4 up 0x0p+0 "
       "0x0p+0\n",
       "line 6: touches must be in frame order"},
      {"bouncer-replay 1\nlevel 1\nseed 1\ndelta 0x1p-6\nframe 0x0p+0 0x0p+0\ntouch 5 down 0x0p+0 0x0p+0\n",
       "line 6: touches come before the frames"},
      {"bouncer-replay 1\nlevel 1\nseed 1\ndelta 0x1p-6\njump 1\n", "line 5: unknown entry 'jump'"},
      {"bouncer-replay 1\nlevel 1\nseed 1\ndelta 0x1p-6\nend draw 0x0p+0 0\n", "line 5: expected 'end won"},
  };
  for (const Case& c : cases) {
    PlayerReplay out;
    // No text here holds level 99, so it survives only if nothing is stored, even when the level
    // line was read before the fault.
    out.level = 99;
    std::string error;
    EXPECT_FALSE(ReadReplay(c.text, out, error)) << c.text;
    EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
    EXPECT_EQ(out.level, 99);  // untouched
  }
}

TEST(PlayerReplay, RefusesMoreFramesThanTheLimit) {
  std::string text = "bouncer-replay 1\nlevel 1\nseed 1\ndelta 0x1p-6\n";
  // The bound is inclusive, giving one frame more than the limit: 2000001 lines of 20 characters,
  // about 40 MB. A proper end line follows, so only the count can be at fault.
  for (size_t i = 0; i <= PlayerReplay::kMaxFrames; ++i) text += "frame 0x0p+0 0x0p+0\n";
  text += "end lost 0x0p+0 0\n";
  PlayerReplay out;
  std::string error;
  EXPECT_FALSE(ReadReplay(text, out, error));
  EXPECT_THAT(error, HasSubstr("more than 2000000 frames"));
}

}  // namespace
