#pragma once
// One run of the character on a row, from opening the level to its end: the
// row's generator, the character, the scene's wiring of the shot (the row
// stops, the first finish tile knocks its pins and checks them after its
// timeout), the outcome, and a recording of the steering frame by frame.
// The world is the caller's and is stepped by the caller.
//
// An authored level (the window and headless play):
//
//   ScrollTheme* theme = FindTheme(kShippedTheme);        // game/run/level_run.h
//   AutoplayRun run(world, *theme, {.level = 2, .steering = RunSteering::Player});
//   run.Open();                 // the row and the character are there
//   // each frame: world.RunFrame(delta); if (run.AfterFrame()) break;
//   // Player steering: the touch pad (or the mouse, arrow keys) starts the
//   // run on the first touch; Automatic: call run.Start() as the first touch.
//   AutoplayOutcome o = run.Outcome();
//
// A practice row built in code from letters (tests and benchmarks):
//
//   AutoplayRun run(world, "PPRPLEPSFFFF");
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world/world.h"
#include "game/run/player_replay.h"

class ScrollMapGenerator;
class ScrollTheme;
class PlayerMovement;

struct AutoplayOutcome {
  std::string outcome = "unfinished";  // "won", "lost" or "unfinished"
  float completion = 0;
  int32_t score = 0;
  int32_t landings = 0;
  int64_t frames = 0;
};

// Who steers the character: the automatic input (TestInput), or the player
// through the touch pad's axis, the mouse or touch drag, or the arrow keys.
enum class RunSteering { Automatic, Player };

struct LevelRunOptions {
  // The level's index in the theme; -1: the theme's current level (saved progress).
  int32_t level = -1;
  RunSteering steering = RunSteering::Automatic;
  // The character's template (a loaded template of that name).
  std::string character = "Character";
};

class AutoplayRun {
 public:
  // Layout letters: 'P' plain, 'E' empty slot, 'L' / 'R' plain tile 1.5 to
  // the left / right, 'S' shooting tile, 'F' finish tile. Unknown letters
  // throw std::invalid_argument.
  AutoplayRun(engine::World& world, std::string_view layout, float scrollSpeed = 2);
  // A level of an authored theme, with its tile kinds, the character
  // template and the theme's intro ("<theme>Intro", when loaded) from content. A level index out of range or
  // a missing character template throws std::invalid_argument.
  AutoplayRun(engine::World& world, ScrollTheme& theme, const LevelRunOptions& options = {});
  ~AutoplayRun();
  AutoplayRun(const AutoplayRun&) = delete;
  AutoplayRun& operator=(const AutoplayRun&) = delete;

  // Generates the row and the character (the level is opened).
  void Open();
  // The first touch: the run plays from the next beat of the music.
  void Start();
  // Called after each frame: counts it, records it when recording, and
  // answers whether the run has ended.
  bool AfterFrame();
  bool Ended() const;
  // Whether the run has started playing (its first beat has come).
  bool Started() const;
  AutoplayOutcome Outcome();

  // Steering from a recording instead of the automatic input (frame by frame).
  void PlayBack(const PlayerReplay& replay);
  // The replay of what was played so far (recording is always on).
  PlayerReplay Recording();
  // The first frame whose digest differs from `replay`'s, or -1.
  int64_t FirstDivergence(const PlayerReplay& replay) const;

  // The level's name ("practice" for a row built in code).
  std::string LevelName() const;
  PlayerMovement* character() const;
  ScrollMapGenerator& generator() const;

 private:
  struct Parts;
  void Wire();
  std::unique_ptr<Parts> parts_;
};
