#pragma once
// When the preference store cannot save (an unusable data folder), the game
// plays on without saving; the store logs the failure, and this banner tells
// the player on screen, once, for the rest of the application.
#include "engine/world/world.h"

namespace bouncer {

inline constexpr const char* kSavingFailedNotice =
    "Progress cannot be saved: the data folder is not writable";

// Arranges for the banner to appear when saving first fails (at once if it
// has already failed).
void ShowNoticeWhenSavingFails(engine::World& world);

}  // namespace bouncer
