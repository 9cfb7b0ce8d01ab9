/*
 * Keeps a chain's count and points, and ends the chain when its time window runs out. SetCombo and
 * SetPoints are where changes come together: both push the deadline forward, notify listeners and
 * make sure one Watch routine is running. That routine ends the chain through EndCombo, which pays
 * out and then calls Reset; Cancel resets without paying out. ComboActivate and ComboEvents only
 * listen, and rely on the state being updated before each notification.
 */
#include "framework/scoring/combo_scoring.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "framework/core/application_manager.h"

namespace Quillon::Scoring {

void ComboScoring::Initialize() {
  Key::Initialize();
  currentCombo_ = 0;
}

// Even an amount equal to the present count renews the window and notifies.
void ComboScoring::SetCombo(int32_t amount) {
  timeoutTime = engine::Time::GameTime() + timeout;
  // The inner max keeps the range valid for std::clamp when maxCombo is negative. With maxCombo
  // 99, a count of 98 raised by 5 becomes 99, and 1 lowered by 3 becomes 0.
  currentCombo_ = std::clamp(amount, 0, std::max(maxCombo, 0));
  onComboUpdated.Invoke();
  StartWatch();
}

void ComboScoring::AddPoints(int32_t points) {
  // The multiplier is at least 1, so points earned before any counted action still count once.
  // With 200 points and a count of 3, adding 100 gives 500.
  SetPoints(value_ + points * std::clamp(currentCombo_, 1, std::max(maxCombo, 1)));
}

void ComboScoring::SetPoints(int32_t points) {
  value_ = points;
  timeoutTime = engine::Time::GameTime() + timeout;
  onIncrementPoints.Invoke();
  StartWatch();
  // In this mode the score is set to the chain's running total at every change, so EndCombo has
  // nothing left to add.
  if (!addPointsOnComboEnd)
    if (Score* target = score.get()) target->SetPoints(points);
}

bool ComboScoring::InTricks(const Entity& data) const {
  return std::any_of(tricks.begin(), tricks.end(),
                     [&](const engine::Ref<Entity>& t) { return t.get() == &data; });
}

// The count rises before the points are added, so an action is multiplied by the count it creates:
// at a count of 1, an action worth 100 adds 200. An entity without the points key adds 0.
void ComboScoring::AddComboPoints(Entity& data) {
  SetCombo(currentCombo_ + 1);
  tricks.emplace_back(data);
  AddPoints(data.GetData<int32_t>(pointsKey, 0));
}

void ComboScoring::AddComboPointsWithCheck(Entity& data) {
  if (!InTricks(data)) {
    SetCombo(currentCombo_ + 1);
    tricks.emplace_back(data);
  }
  // Reached for repeated actions too, and through SetPoints it renews the window, so repeats keep
  // the chain alive.
  AddPoints(data.GetData<int32_t>(pointsKey, 0));
}

void ComboScoring::StartWatch() {
  // A running watch rereads timeoutTime every frame, so moving the deadline is enough to prolong
  // it. Without an application manager no watch starts, and the chain lasts until it is ended by a
  // call.
  if (timeoutRoutine.IsRunning()) return;
  if (ApplicationManager* host = ApplicationManager::Instance()) timeoutRoutine = host->StartRoutine(Watch());
}

engine::Routine ComboScoring::Watch() {
  while (engine::Time::GameTime() < timeoutTime) co_await engine::NextFrame{};
  // Cleared before EndCombo, because Reset would otherwise stop the very routine this code is
  // running in.
  timeoutRoutine = {};
  EndCombo();
}

// The payout comes first, since Reset sets the points to 0.
void ComboScoring::EndCombo() {
  if (addPointsOnComboEnd)
    if (Score* target = score.get()) target->AddPoints(value_);
  Reset();
}

void ComboScoring::Reset() {
  if (timeoutRoutine.IsRunning())
    if (ApplicationManager* host = ApplicationManager::Instance()) host->StopRoutine(timeoutRoutine);
  timeoutRoutine = {};
  currentCombo_ = 0;
  value_ = 0;
  tricks.clear();
  // Raised last, so listeners already see a count of 0 and an empty chain.
  onComboUpdated.Invoke();
}

void ComboScoring::Cancel() {
  Reset();
  onComboCancel.Invoke();
}

void ComboActivate::Awake() {
  // The subscription is kept while the object is inactive, which is what lets a later count change
  // activate it again.
  if (ComboScoring* c = combo.get())
    token_ = c->onComboUpdated.Subscribe([this] {
      if (ComboScoring* c = combo.get()) gameObject().SetActive(c->CurrentCombo() == c->maxCombo);
    });
}

void ComboActivate::OnDestroy() {
  if (ComboScoring* c = combo.get()) c->onComboUpdated.Unsubscribe(token_);
}

void ComboEvents::Awake() {
  if (ComboScoring* c = combo.get()) {
    updated_ = c->onComboUpdated.Subscribe([this] { ComboUpdated(); });
    cancelled_ = c->onComboCancel.Subscribe([this] { ComboCancelled(); });
  }
}

void ComboEvents::ComboUpdated() {
  ComboScoring* c = combo.get();
  if (!c) return;
  // Compared with the previous count so that the maximum is reported once: with maxCombo 3, going
  // from 2 to 3 fires, while another action that stays at 3 does not.
  if (c->CurrentCombo() != current && c->CurrentCombo() == c->maxCombo) onComboMaxed.Invoke();
  beforeLastChange_ = current;
  current = c->CurrentCombo();
}

void ComboEvents::ComboCancelled() {
  ComboScoring* c = combo.get();
  // Cancelling a chain of 4 compares 0 with 4 and fires. Cancelling when no chain runs compares 0
  // with 0 and stays silent.
  if (c && c->CurrentCombo() != beforeLastChange_) onComboReset.Invoke();
}

void ComboEvents::OnDestroy() {
  if (ComboScoring* c = combo.get()) {
    c->onComboUpdated.Unsubscribe(updated_);
    c->onComboCancel.Unsubscribe(cancelled_);
  }
}

}  // namespace Quillon::Scoring

using namespace Quillon::Scoring;
REFLECT_TYPE(ComboScoring, Quillon::Key) {
  type.ReadOnly("CurrentCombo", &ComboScoring::CurrentCombo);
  type.ReadOnly("MaxCombo", &ComboScoring::MaxCombo);
  type.ReadOnly("Value", [](const ComboScoring& c) { return const_cast<ComboScoring&>(c).Value(); });
  type.Field("score", &ComboScoring::score);
  type.Field("pointsKey", &ComboScoring::pointsKey);
  type.Field("maxCombo", &ComboScoring::maxCombo);
  type.Field("timeout", &ComboScoring::timeout);
  type.Field("addPointsOnComboEnd", &ComboScoring::addPointsOnComboEnd);
  type.Operation("IncrementCombo", [](ComboScoring& c, int32_t amount) { c.IncrementCombo(amount); });
  type.Operation("SetCombo", [](ComboScoring& c, int32_t amount) { c.SetCombo(amount); });
  type.Operation("AddPoints", [](ComboScoring& c, int32_t points) { c.AddPoints(points); });
  type.Operation("SetPoints", [](ComboScoring& c, int32_t points) { c.SetPoints(points); });
  type.Operation("AddComboPoints", [](ComboScoring& c, Quillon::Entity* data) {
    if (data) c.AddComboPoints(*data);
  });
  type.Operation("AddComboPointsWithCheck", [](ComboScoring& c, Quillon::Entity* data) {
    if (data) c.AddComboPointsWithCheck(*data);
  });
  type.Operation("EndCombo", [](ComboScoring& c) { c.EndCombo(); });
  type.Operation("Cancel", [](ComboScoring& c) { c.Cancel(); });
  type.Operation("Reset", [](ComboScoring& c) { c.Reset(); });
}

REFLECT_TYPE(ComboActivate, engine::Component) { type.Field("combo", &ComboActivate::combo); }

REFLECT_TYPE(ComboEvents, engine::Component) {
  type.Field("combo", &ComboEvents::combo);
  type.Field("onComboMaxed", &ComboEvents::onComboMaxed);
  type.Field("onComboReset", &ComboEvents::onComboReset);
}
