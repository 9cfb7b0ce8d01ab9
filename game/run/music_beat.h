#pragma once
// The beat of the run's synced music: raised on every beat of the master
// track (the synced music's beat event of the world). The run waits for it
// to start (ScrollMap::StartGame).
#include <optional>

#include "engine/core/callback_list.h"

engine::CallbackList<>& MusicBeat();

// Real seconds since the master track's last beat (its clip position past the
// beat, at the master's pitch); none while no master track plays.
std::optional<double> SecondsSinceMusicBeat();
