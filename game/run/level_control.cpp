/*
 * Keeps the chosen level controller in a service of the world, next to a ref to the component that
 * owns it. LevelControl is a plain interface, so the owner's ref is what tells whether the raw
 * pointer still holds.
 */
#include "game/run/level_control.h"

#include "engine/world/world.h"

namespace {
struct SelectedLevelControl {
  engine::Ref<engine::Component> owner;
  LevelControl* control = nullptr;
};
}  // namespace

LevelControl* LevelControl::Selected() {
  engine::World* world = engine::World::TryCurrent();
  const SelectedLevelControl* selected = world ? world->FindService<SelectedLevelControl>() : nullptr;
  return selected && selected->owner ? selected->control : nullptr;
}

void LevelControl::Select(engine::Component& owner, LevelControl& control) {
  SelectedLevelControl& selected = engine::World::Current().Service<SelectedLevelControl>();
  selected.owner = &owner;
  selected.control = &control;
}

void LevelControl::ClearSelection() { engine::World::Current().Service<SelectedLevelControl>() = {}; }
