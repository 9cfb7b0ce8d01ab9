/*
 * Settles a run at its finish: the shot starts the smash of each enabled pin, and a routine later
 * judges the pins and reports to the current ScrollMap. The list gathered at the shot is the one
 * the check reads.
 */
#include "game/run/finish_tile.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "game/run/scroll_map.h"

void FinishTile::OnPlayerShoot() {
  if (!gameObject().activeInHierarchy()) return;
  pins.clear();
  for (Pin* pin : gameObject().GetComponentsInChildren<Pin>())
    if (pin->enabled()) pins.emplace_back(pin);
  for (const engine::Ref<Pin>& pin : pins)
    if (Pin* p = pin.get()) p->OnShoot();
  // A timeout shorter than Pin::kSmashDelay would run the check before the smashes mark their pins
  // as down.
  StartRoutine(CheckLater());
}

engine::Routine FinishTile::CheckLater() {
  co_await engine::WaitForSeconds(endTimeout);
  CheckPins();
}

void FinishTile::CheckPins() {
  bool win = true;
  // A pin destroyed during the wait does not stand in the way of a win, and an empty list wins.
  for (const engine::Ref<Pin>& pin : pins)
    if (Pin* p = pin.get(); p && !p->KnockedDown()) win = false;
  engine::Log::Info(win ? "Win = True" : "Win = False");
  ScrollMap* run = ScrollMap::Current();
  if (!run) return;
  if (win) run->WinGame();
  else run->LoseGame();
}

REFLECT_TYPE(FinishTile, ScrollTile) {
  type.Field("endTimeout", &FinishTile::endTimeout);
  type.Operation<&FinishTile::OnPlayerShoot>("OnPlayerShoot");
  type.Operation<&FinishTile::CheckPins>("CheckPins");
}
