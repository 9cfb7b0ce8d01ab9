/*
 * Supplies practice levels that share one row and differ in speed, either as plain automatic runs
 * or wrapped so that the character takes its steering from the player.
 */
#include "game/screens/practice_runs.h"

#include "engine/world/world.h"
#include "game/run/player_movement.h"
#include "game/screens/player_steering_input.h"

namespace bouncer {
namespace {

constexpr float kFirstSpeed = 2;
// Added once per level: level 0 scrolls at 2, level 1 at 2.4 and level 2 at 2.8.
constexpr float kSpeedStep = 0.4f;

// The practice run with the player's steering handed to its character.
class PlayerPracticeRun final : public ScreenRun {
 public:
  PlayerPracticeRun(engine::World& world, float speed) : run_(world, kPracticeRow, speed) {}
  void Open() override {
    run_.Open();
    // The character is looked up after the run has opened and may be null. It is handed a pointer
    // to input_, so that member has to stay alive as long as the character uses it.
    if (PlayerMovement* movement = run_.character()) movement->SetInputObject(&input_);
  }
  void Start() override { run_.Start(); }
  bool AfterFrame() override { return run_.AfterFrame(); }
  AutoplayOutcome Outcome() override { return run_.Outcome(); }
  ScrollMapGenerator& generator() override { return run_.generator(); }
  PlayerMovement* character() override { return run_.character(); }

 private:
  PlayerSteeringInput input_;  // outlives the character: declared before the run
  AutoplayRun run_;
};

}  // namespace

RunSource PracticeRuns(bool automatic) {
  RunSource source;
  source.levels = kPracticeLevels;
  source.name = [](int level) { return "Practice " + std::to_string(level + 1); };
  source.make = [automatic](int level) -> std::unique_ptr<ScreenRun> {
    engine::World& world = engine::World::Current();
    const float speed = kFirstSpeed + kSpeedStep * static_cast<float>(level);
    if (automatic) return std::make_unique<ScreenRunOf<AutoplayRun>>(nullptr, world, kPracticeRow, speed);
    return std::make_unique<PlayerPracticeRun>(world, speed);
  };
  // No ended callback is set, so RunScreens reports practice results to nobody.
  return source;
}

}  // namespace bouncer
