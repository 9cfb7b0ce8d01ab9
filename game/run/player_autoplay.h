#pragma once
// A run played by the automatic steering on a row built in code: tile kinds
// with pooled templates, one theme of one level whose layout is given as
// text, the character steered by TestInput, and the scene's wiring of the
// shot (the row stops, the first finish tile knocks its pins and checks them
// after its timeout). Used by the character's end-to-end tests and by the
// run benchmark; the world is the caller's and is stepped by the caller.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world/world.h"
#include "game/run/player_replay.h"

class ScrollMapGenerator;
class PlayerMovement;

struct AutoplayOutcome {
  std::string outcome = "unfinished";  // "won", "lost" or "unfinished"
  float completion = 0;
  int32_t score = 0;
  int32_t landings = 0;
  int64_t frames = 0;
};

class AutoplayRun {
 public:
  // Layout letters: 'P' plain, 'E' empty slot, 'L' / 'R' plain tile 1.5 to
  // the left / right, 'S' shooting tile, 'F' finish tile. Unknown letters
  // throw std::invalid_argument.
  AutoplayRun(engine::World& world, std::string_view layout, float scrollSpeed = 2);
  ~AutoplayRun();
  AutoplayRun(const AutoplayRun&) = delete;
  AutoplayRun& operator=(const AutoplayRun&) = delete;

  // Generates the row and the character (the level is opened).
  void Open();
  // The first touch and the beat after it: the run plays from now on.
  void Start();
  // Called after each frame: counts it, records it when recording, and
  // answers whether the run has ended.
  bool AfterFrame();
  bool Ended() const;
  AutoplayOutcome Outcome();

  // Steering from a recording instead of the automatic input (frame by frame).
  void PlayBack(const PlayerReplay& replay);
  // The replay of what was played so far (recording is always on).
  PlayerReplay Recording();
  // The first frame whose digest differs from `replay`'s, or -1.
  int64_t FirstDivergence(const PlayerReplay& replay) const;

  PlayerMovement* character() const;
  ScrollMapGenerator& generator() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};
