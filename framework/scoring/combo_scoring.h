#pragma once
// A chain of actions: each counted action within `timeout` seconds of game
// time of the last change raises CurrentCombo; points earned meanwhile are
// multiplied by it; when the window runs out the chain's points go into
// `score` (with addPointsOnComboEnd) and the chain starts again. The watch
// for the end runs on the application manager, on game time, so a paused
// game pauses the chain.
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/reflect/reaction_list.h"
#include "engine/routine/routine.h"
#include "engine/world/world.h"
#include "framework/core/entity.h"
#include "framework/core/key.h"
#include "framework/core/points.h"
#include "framework/scoring/score.h"

namespace Quillon::Scoring {

class ComboScoring : public Key, public IPoints {
 public:
  engine::Ref<Score> score;
  std::string pointsKey = "Points";
  int32_t maxCombo = 99;
  float timeout = 3;
  bool addPointsOnComboEnd = true;
  std::vector<engine::Ref<Entity>> tricks;
  double timeoutTime = 0;
  engine::CallbackList<> onComboUpdated;
  engine::CallbackList<> onIncrementPoints;
  engine::CallbackList<> onComboCancel;

  int32_t CurrentCombo() const { return currentCombo_; }
  int32_t MaxCombo() const { return maxCombo; }
  int32_t Value() override { return value_; }

  void Initialize() override;
  void IncrementCombo(int32_t amount) { SetCombo(currentCombo_ + amount); }
  void SetCombo(int32_t amount);
  void AddPoints(int32_t points) override;
  void SetPoints(int32_t points) override;
  void AddComboPoints(Entity& data);
  // As AddComboPoints, but an action already in the chain does not raise the
  // count again (its points still count, at the current multiplier).
  void AddComboPointsWithCheck(Entity& data);
  void EndCombo();
  void Cancel();
  void Reset();

 private:
  void StartWatch();
  engine::Routine Watch();
  bool InTricks(const Entity& data) const;

  int32_t currentCombo_ = 0;
  int32_t value_ = 0;
  engine::RoutineRef timeoutRoutine;
};

// Active exactly while its combo is at its maximum.
class ComboActivate : public engine::ComponentOf<ComboActivate> {
 public:
  engine::Ref<ComboScoring> combo;
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::CallbackToken token_{};
};

// Runs `onComboMaxed` when the count reaches the maximum, and `onComboReset`
// when a running chain is cancelled. A cancel resets the chain first, and that
// reset's count change already brings `current` to 0; so the cancel compares
// with the count the chain had before that reset, not with `current`.
class ComboEvents : public engine::ComponentOf<ComboEvents> {
 public:
  engine::Ref<ComboScoring> combo;
  engine::ReactionList onComboMaxed;
  engine::ReactionList onComboReset;
  int32_t current = 0;
  void Awake() override;
  void OnDestroy() override;

 private:
  void ComboUpdated();
  void ComboCancelled();

  int32_t beforeLastChange_ = 0;  // `current` before the latest count change
  engine::CallbackToken updated_{};
  engine::CallbackToken cancelled_{};
};

}  // namespace Quillon::Scoring
