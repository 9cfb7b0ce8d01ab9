#pragma once
// The first scene of the game executable and the start-up glue around it.
// In a window it holds the game's screens over a run (game/screens); for
// automatic play, which builds its own run, a bouncing placeholder ball over
// a row of tiles (boot_view.h).
#include "engine/core/types.h"
#include "engine/world/world.h"

namespace bouncer {

inline constexpr const char* kBootScene = "Boot";

// Opens the player's preference store in the persistent data folder.
void InstallPreferenceStore(engine::World& world);
// The start-up hooks that run before the first scene: the asset manager
// reads the built-in resources and the key registry takes the built-in keys.
void RunStartUpHooks(engine::World& world);
// What the boot scene shows: the bouncing placeholder (automatic play
// builds its own run beside it), or the game's screens over a run.
enum class BootContent { Placeholder, Game };

// Adds the boot scene to the world's build list: the application manager,
// the asset manager (which announces assets-ready on its first frame) and
// `content`. The application manager keeps the game to `targetFrameRate`
// (the command line's choice wins over its default).
void AddBootScene(engine::World& world, int targetFrameRate = 60,
                  BootContent content = BootContent::Placeholder);

}  // namespace bouncer
