#pragma once
// The run the screens drive, whatever builds it: opened (the row waits for
// the first tap), started, told after every frame, and asked for its
// outcome. A run source says how many levels there are and makes the run of
// one of them; the screens hold one run at a time and make a new one for
// another try or the next level.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "game/run/player_autoplay.h"

class ScrollMapGenerator;
class PlayerMovement;

namespace bouncer {

class ScreenRun {
 public:
  virtual ~ScreenRun() = default;
  virtual void Open() = 0;
  virtual void Start() = 0;
  // Answers whether the run has ended.
  virtual bool AfterFrame() = 0;
  virtual AutoplayOutcome Outcome() = 0;
  virtual ScrollMapGenerator& generator() = 0;
  // The character of the row (none before Open, or once it is gone).
  virtual PlayerMovement* character() = 0;
};

// A ScreenRun over any run type of that shape; `opened` runs after Open
// (for instance to hand the character the player's input).
template <class Run>
class ScreenRunOf final : public ScreenRun {
 public:
  template <class... Args>
  explicit ScreenRunOf(std::function<void(Run&)> opened, Args&&... args)
      : run_(std::forward<Args>(args)...), opened_(std::move(opened)) {}
  void Open() override {
    run_.Open();
    if (opened_) opened_(run_);
  }
  void Start() override { run_.Start(); }
  bool AfterFrame() override { return run_.AfterFrame(); }
  AutoplayOutcome Outcome() override { return run_.Outcome(); }
  ScrollMapGenerator& generator() override { return run_.generator(); }
  PlayerMovement* character() override { return run_.character(); }
  Run& run() { return run_; }

 private:
  Run run_;
  std::function<void(Run&)> opened_;
};

struct RunSource {
  int levels = 0;
  // The runs have a touch pad of their own; else the screens lend theirs while a run plays.
  bool runsBringTouchPad = false;
  // The level's name as the screens show it ("Level 3").
  std::function<std::string(int level)> name;
  // The run of level `level` (0-based), not yet opened.
  std::function<std::unique_ptr<ScreenRun>(int level)> make;
  // Told once when a run ends (to keep the progress); may be empty.
  std::function<void(int level, const AutoplayOutcome& outcome)> ended;
};

}  // namespace bouncer
