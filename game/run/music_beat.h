#pragma once
// The beat of the run's synced music: raised on every beat of the master
// track (the synced music's beat event of the world). The run waits for it
// to start (ScrollMap::StartGame).
#include "engine/core/callback_list.h"

engine::CallbackList<>& MusicBeat();
