#pragma once
// The first scene of the game executable and the start-up glue around it.
// Until the run and the level screens exist it holds a bouncing placeholder
// ball over a row of tiles (boot_view.h), so that a window shows the loop
// running.
#include "engine/core/types.h"
#include "engine/world/world.h"

namespace bouncer {

inline constexpr const char* kBootScene = "Boot";

// Opens the player's preference store in the persistent data folder.
void InstallPreferenceStore(engine::World& world);
// The start-up hooks that run before the first scene: the asset manager
// reads the built-in resources and the key registry takes the built-in keys.
void RunStartUpHooks(engine::World& world);
// Adds the boot scene to the world's build list: the application manager,
// the asset manager (which announces assets-ready on its first frame) and
// the placeholder. The application manager keeps the game to
// `targetFrameRate` (the command line's choice wins over its default).
void AddBootScene(engine::World& world, int targetFrameRate = 60);

}  // namespace bouncer
