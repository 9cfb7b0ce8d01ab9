#pragma once
// Headless play is automatic play: runs of the shipped theme's levels,
// steered by the automatic input from the first touch to their end, one
// line per run. Also the level validator (every level, many seeds) and the
// recording and replaying of a run.
#include <cstdint>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/time/clock.h"
#include "engine/world/world.h"

struct HeadlessRunOptions {
  long level = 0;      // 1-based; 0: the theme's current level (saved progress)
  std::string levels;  // "all": every level, kValidatorSeeds seeds each
  long runs = 1;
  long seed = 1;       // the first run's seed; the next runs count up from it
  std::string record;  // write the run's inputs to this file
  std::string replay;  // play this file's inputs back and compare
};

// The seed of the world's random numbers from the first frame to the first run.
inline constexpr uint64_t kBootSeed = 1;

// Seeds per level that the validator plays; each must win.
inline constexpr long kValidatorSeeds = 20;

// The options of headless play (--level, --levels, --runs, --seed, --record, --replay).
void AddHeadlessRunOptions(CLI::App& cli, HeadlessRunOptions& options);

// Exit codes of PlayHeadlessRuns.
inline constexpr int kRunsOk = 0;
inline constexpr int kRunsFailed = 1;  // a level failed the validator, a replay diverged, no theme
inline constexpr int kRunsUsage = 2;   // an option does not fit the content (level number, replay file)

// Headless frames: the world's clock (a manual one) advances by each
// frame's delta, and the frames are counted.
struct HeadlessFrames {
  engine::World& world;
  engine::ManualClock& clock;
  long count = 0;
  void Step(float delta) {
    clock.Advance(delta);
    world.RunFrame(delta);
    ++count;
  }
};

// Steps the world (its first frame loads the first scene) through the runs
// with the fixed `delta`; each run stops after `maxFrames` frames at most.
int PlayHeadlessRuns(HeadlessFrames& frames, const HeadlessRunOptions& options, float delta, long maxFrames);
