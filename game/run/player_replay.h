#pragma once
// A recorded run: what the player did (the steering axis value of every
// frame, the touches), a digest of where the character was after each frame,
// and how the run ended. With a fixed frame delta and a seed a run is
// deterministic, so playing the inputs back gives the same run; the digests
// name the first frame where a replay goes another way.
//
// Stored as text, one line per entry, floats in hexadecimal (exact):
//
//   bouncer-replay 1
//   level 3
//   seed 17
//   delta 0x1.111112p-6
//   touch 12 down 0x1.0ep+9 0x1.2cp+8
//   frame 0x0p+0 0x0p+0
//   end won 0x1p+0 1234
//
// A file is read whole or refused with a message naming the line; nothing of
// a refused file is kept.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ReplayTouch {
  int64_t frame = 0;  // counted from 0, the first frame of the run
  bool down = true;   // false: released
  float x = 0, y = 0;
  friend bool operator==(const ReplayTouch&, const ReplayTouch&) = default;
};

struct ReplayFrame {
  float axis = 0;        // the steering value the character read
  float characterX = 0;  // where it was after the frame
  friend bool operator==(const ReplayFrame&, const ReplayFrame&) = default;
};

struct PlayerReplay {
  static constexpr int kVersion = 1;
  static constexpr size_t kMaxBytes = 64u << 20;
  static constexpr size_t kMaxFrames = 2'000'000;
  static constexpr size_t kMaxTouches = 100'000;

  int32_t level = 0;
  uint64_t seed = 0;
  float frameDelta = 1.0f / 60.0f;
  std::vector<ReplayTouch> touches;
  std::vector<ReplayFrame> frames;
  // How the run ended: "won", "lost" or "unfinished".
  std::string outcome = "unfinished";
  float completion = 0;
  int32_t score = 0;

  friend bool operator==(const PlayerReplay&, const PlayerReplay&) = default;
};

std::string WriteReplay(const PlayerReplay& replay);
// Answers false with `error` ("line N: ...") when the text is no replay of
// this version or breaks a limit; `out` is only written on success.
bool ReadReplay(std::string_view text, PlayerReplay& out, std::string& error);
