#pragma once
// Scene lighting of the current world: ambient colour, fog and the sun (the
// directional light that stands for daylight). Read by the renderer each
// frame; set by lighting components when a theme is shown. A new world
// starts from the defaults below.
#include "engine/core/object.h"
#include "engine/core/types.h"

namespace engine {

class Light;

enum class FogMode : uint8_t { Linear, Exponential, ExponentialSquared };

struct RenderSettingsData {
  Color ambientLight{0.212f, 0.227f, 0.259f, 1};
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f;
  float fogStartDistance = 0;  // Linear fog
  float fogEndDistance = 300;
  Ref<Light> sun;  // none: see RenderSettings::Sun
  // The sky a camera that clears to its skybox shows: a gradient from the
  // horizon up to the zenith and down to the nadir.
  Color skyTopColor{0.23f, 0.45f, 0.78f, 1};
  Color skyHorizonColor{0.74f, 0.84f, 0.93f, 1};
  Color skyBottomColor{0.35f, 0.36f, 0.40f, 1};
  // How far in front of the main camera the sun's shadows reach.
  float shadowDistance = 40;
};

namespace RenderSettings {
RenderSettingsData& Current();
// The sun: the light set as `sun` while it lives; otherwise the most intense
// enabled directional light of the loaded scenes (none when there is none).
Light* Sun();
}  // namespace RenderSettings

}  // namespace engine
