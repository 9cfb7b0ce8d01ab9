/*
 * Plays levels of the shipped theme by stepping the world with a fixed delta, and turns what
 * happened into an exit code and log lines. One call boots the world with a first frame, loads the
 * theme and then takes one of three paths: play a replay back, validate all levels, or play one
 * level some number of times. All three go through the same single-run routine, which seeds, steps
 * and hands back the outcome with a recording of the run. The runs share one world and its random
 * service, so each of them seeds that service again before it starts.
 */
#include "app/autoplay/headless_runs.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/autoplay/whole_number.h"
#include "engine/assets/file_io.h"
#include "engine/core/log.h"
#include "engine/core/random_source.h"
#include "game/run/level_run.h"
#include "game/run/player_autoplay.h"
#include "game/run/scroll_map.h"
#include "game/run/scroll_theme.h"

namespace {

struct RunResult {
  AutoplayOutcome outcome;
  PlayerReplay recording;
  // The first frame that differs from the played-back replay. It stays -1 for a run without
  // playback, and a negative value counts as no difference.
  int64_t divergence = -1;
};

// One run of level `index` (0-based) with `seed`, steered by the automatic
// input or by `playback`.
RunResult PlayOne(HeadlessFrames& frames, ScrollTheme& theme, int32_t index, uint64_t seed, float delta,
                  long maxFrames, const PlayerReplay* playback) {
  engine::World& world = frames.world;
  // Seeding comes before the run is built and opened, so that numbers drawn on the way to the
  // start depend on this seed and not on what the previous run left behind.
  world.Service<engine::RandomService>().Seed(seed);
  AutoplayRun run(world, theme, {.level = index});
  if (playback) run.PlayBack(*playback);
  run.Open();
  // One frame passes between opening and starting. It does not count towards maxFrames.
  frames.Step(delta);
  run.Start();
  // A run cut off by the frame limit or by a quit request still yields a result, with whatever
  // outcome it has at that point.
  for (long i = 0; i < maxFrames && !world.platform().quitRequested; ++i) {
    frames.Step(delta);
    if (run.AfterFrame()) break;
  }
  RunResult result;
  result.outcome = run.Outcome();
  result.recording = run.Recording();
  // Recordings store the level counting from 1, as --level does: index 2 is written as 3, and
  // LevelIndex turns 3 back into 2 on replay.
  result.recording.level = index + 1;
  result.recording.seed = seed;
  result.recording.frameDelta = delta;
  if (playback) result.divergence = run.FirstDivergence(*playback);
  char line[240];
  const AutoplayOutcome& o = result.outcome;
  std::snprintf(line, sizeof line,
                "Run: level %s, seed %llu, %s, completion %.2f, score %d, landings %d, frames %lld",
                run.LevelName().c_str(), static_cast<unsigned long long>(seed), o.outcome.c_str(),
                o.completion, o.score, o.landings, static_cast<long long>(o.frames));
  engine::Log::Info(line);
  return result;
}

// The level index the options name: the theme's current level unless --level is given.
std::optional<int32_t> LevelIndex(ScrollTheme& theme, long level) {
  // A level of 0 stands for the current one, so negative numbers must be kept out by the callers.
  // No result means that the current level is not in the theme's list, or that the number is
  // beyond its end.
  const long count = static_cast<long>(theme.levels.size());
  if (level == 0) {
    const ScrollMap* current = theme.CurrentLevel();
    for (long i = 0; i < count; ++i)
      if (theme.levels[static_cast<size_t>(i)].get() == current) return static_cast<int32_t>(i);
    return std::nullopt;
  }
  if (level > count) {
    engine::Log::Error("--level " + std::to_string(level) + ": the theme " + theme.GetName() + " has " +
                       std::to_string(count) + " levels");
    return std::nullopt;
  }
  return static_cast<int32_t>(level - 1);
}

// A level fails as soon as one seed does not end in "won", which includes running into the frame
// limit. The remaining seeds and levels are still played, so that one pass names every loss.
int ValidateLevels(HeadlessFrames& frames, ScrollTheme& theme, const HeadlessRunOptions& options, float delta,
                   long maxFrames) {
  int failed = 0;
  for (size_t i = 0; i < theme.levels.size(); ++i) {
    std::string lostSeeds;
    for (long s = 0; s < kValidatorSeeds; ++s) {
      const uint64_t seed = static_cast<uint64_t>(options.seed + s);
      const RunResult r = PlayOne(frames, theme, static_cast<int32_t>(i), seed, delta, maxFrames, nullptr);
      if (r.outcome.outcome != "won") lostSeeds += (lostSeeds.empty() ? "" : ", ") + std::to_string(seed);
      // Quitting midway counts as failure, because the remaining seeds were not played.
      if (frames.world.platform().quitRequested) return kRunsFailed;
    }
    if (!lostSeeds.empty()) {
      ++failed;
      const ScrollMap* level = theme.levels[i].get();
      engine::Log::Error("Level " + std::to_string(i + 1) + " (" + (level ? level->GetName() : "none") +
                         ") is not won with seed " + lostSeeds);
    }
  }
  if (failed) {
    engine::Log::Error(std::to_string(failed) + " of " + std::to_string(theme.levels.size()) +
                       " levels failed the automatic play");
    return kRunsFailed;
  }
  engine::Log::Info("Levels: all " + std::to_string(theme.levels.size()) + " levels of " + theme.GetName() +
                    " won with seeds " + std::to_string(options.seed) + " to " +
                    std::to_string(options.seed + kValidatorSeeds - 1));
  return kRunsOk;
}

int Replay(HeadlessFrames& frames, ScrollTheme& theme, const HeadlessRunOptions& options, long maxFrames) {
  std::string text, error;
  PlayerReplay replay;
  // The second call runs only if the file could be read, so the message below carries the error of
  // the step that failed.
  if (!engine::ReadWholeFile(options.replay, PlayerReplay::kMaxBytes, text, error) ||
      !ReadReplay(text, replay, error)) {
    engine::Log::Error("--replay " + options.replay + ": " + error);
    return kRunsUsage;
  }
  // A 0 in the file must not reach LevelIndex, which would take it for the current level and
  // replay the inputs on whichever one that is.
  const std::optional<int32_t> index = replay.level < 1 ? std::nullopt : LevelIndex(theme, replay.level);
  if (!index) {
    engine::Log::Error("--replay " + options.replay + ": the theme has no level " +
                       std::to_string(replay.level));
    return kRunsUsage;
  }
  // Seed and frame delta come from the replay, not from the command line; only the frame limit is
  // the caller's.
  const RunResult r = PlayOne(frames, theme, *index, replay.seed, replay.frameDelta, maxFrames, &replay);
  const AutoplayOutcome& o = r.outcome;
  if (r.divergence >= 0) {
    engine::Log::Error("Replay diverges at frame " + std::to_string(r.divergence));
    return kRunsFailed;
  }
  // Completion is compared without tolerance, so the replay format has to bring the number back
  // exactly.
  if (o.outcome != replay.outcome || o.completion != replay.completion || o.score != replay.score) {
    engine::Log::Error("Replay ends otherwise: " + o.outcome + " instead of " + replay.outcome);
    return kRunsFailed;
  }
  engine::Log::Info("Replay: the same run (" + o.outcome + ", " + std::to_string(r.recording.frames.size()) +
                    " frames)");
  return kRunsOk;
}

}  // namespace

void AddHeadlessRunOptions(CLI::App& cli, HeadlessRunOptions& options) {
  // The range leaves out 0, which therefore keeps meaning "not given". The upper bound is only a
  // rough one; LevelIndex checks against the theme's real count.
  cli.add_option("--level", options.level,
                 "Headless: play this level of the theme (1 is the first; default: the saved current level)")
      ->check(WholeNumber(1, 1000));
  cli.add_option("--levels", options.levels,
                 "Headless: 'all' plays every level with 20 seeds and fails naming a level that is not won")
      ->check(CLI::IsMember({"all"}));
  cli.add_option("--runs", options.runs, "Headless: how many runs to play, seeds counting up (default: 1)")
      ->check(WholeNumber(1, 100000));
  // With the largest seed and the most runs, the last seed is 1000000000 + 99999 = 1000099999,
  // which still fits a 32-bit long.
  cli.add_option("--seed", options.seed, "Random seed of the headless automatic run (default: 1)")
      ->check(WholeNumber(0, 1000000000));
  cli.add_option("--record", options.record, "Headless: write the run's inputs to this replay file");
  cli.add_option("--replay", options.replay,
                 "Headless: play a replay file's inputs back; fails naming the first frame that differs");
}

int PlayHeadlessRuns(HeadlessFrames& frames, const HeadlessRunOptions& options, float delta, long maxFrames) {
  engine::World& world = frames.world;
  if (!options.record.empty() && (options.runs > 1 || !options.levels.empty() || !options.replay.empty())) {
    engine::Log::Error("--record writes one run: give it without --runs, --levels or --replay");
    return kRunsUsage;
  }
  // The first frame loads the first scene; the runs are built after it, so
  // that the scene change does not take their objects with it. What the
  // scene draws at random before the first run (its music's first mix) comes
  // from a fixed seed, so that every headless run hears the same.
  world.Service<engine::RandomService>().Seed(kBootSeed);
  frames.Step(delta);
  std::string error;
  ScrollTheme* theme = LoadShippedTheme(error);
  if (!theme) {
    engine::Log::Error("No level to play: " + error + " (give the shipped content with --content-dir)");
    return kRunsFailed;
  }
  // A replay takes precedence over --levels, and both take precedence over --level and --runs.
  if (!options.replay.empty()) return Replay(frames, *theme, options, maxFrames);
  if (options.levels == "all") return ValidateLevels(frames, *theme, options, delta, maxFrames);
  // Resolved once before the loop, so all runs play the same level even if the theme's current
  // level changes in between.
  const std::optional<int32_t> index = LevelIndex(*theme, options.level);
  if (!index) return kRunsUsage;
  for (long r = 0; r < options.runs && !world.platform().quitRequested; ++r) {
    const RunResult result =
        PlayOne(frames, *theme, *index, static_cast<uint64_t>(options.seed + r), delta, maxFrames, nullptr);
    if (!options.record.empty() && r == 0) {
      std::string error;
      if (!engine::WriteFileAtomically(options.record, WriteReplay(result.recording), error)) {
        engine::Log::Error("--record " + options.record + ": " + error);
        return kRunsFailed;
      }
      engine::Log::Info("Recorded the run to " + options.record);
    }
  }
  // Lost runs also end here: without --levels or --replay the outcome is logged but does not
  // affect the exit code.
  return kRunsOk;
}
