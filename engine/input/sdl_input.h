#pragma once
// Feeds SDL events into engine::Input. The app's event pump calls
// FeedSdlEvent for every event before it runs the frame.
//
// Mouse (left button) and touch both drive the primary pointer; the first
// finger down owns it until it lifts. Events that SDL synthesises from the
// other device (mouse from touch, touch from mouse) are skipped, so a tap is
// seen once. Window coordinates (origin top-left, in points) become screen
// pixels with the origin bottom-left.
#include "engine/input/input.h"

union SDL_Event;

namespace engine {

struct SdlWindowSize {
  int width = 0, height = 0;            // window size in points (SDL_GetWindowSize)
  int pixelWidth = 0, pixelHeight = 0;  // drawable size in pixels (SDL_GL_GetDrawableSize)
};

// Answers whether the event was an input event that `input` used.
bool FeedSdlEvent(const SDL_Event& event, Input& input, const SdlWindowSize& window);

}  // namespace engine
