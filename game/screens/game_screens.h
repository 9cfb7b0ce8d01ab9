#pragma once
// The game on screen: the run's look (RunView) and its screens (RunScreens)
// on one object of the scene being built, playing the runs of `source`.
#include "engine/scene/scene_object.h"
#include "game/screens/screen_run.h"

namespace bouncer {

engine::SceneObject& BuildGameScreens(RunSource source, int level = 0);

}  // namespace bouncer
