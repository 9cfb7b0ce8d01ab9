#pragma once
// Feeds SDL events into engine::Input. The app's event pump calls
// FeedSdlEvent for every event before it runs the frame.
//
// Mouse (left button) and touch both drive the primary pointer; the first
// finger down owns it until it lifts. Events that SDL synthesises from the
// other device (mouse from touch, touch from mouse) are skipped, so a tap is
// seen once. Window coordinates (origin top-left, in points) become screen
// pixels with the origin bottom-left.
//
// Presses (mouse button, finger, key) carry their SDL timestamp as a time of
// the world's clock: `clock.clockNow` is that clock read while the events
// are pumped, `clock.ticksNow` SDL_GetTicks() read with it; an event is that
// many milliseconds older (one stamped later, read in the same pump, is
// taken as of then). A stamp more than kMaxEventAgeMs away is not trusted
// and the press carries no time.
#include <cstdint>

#include "engine/input/input.h"

union SDL_Event;

namespace engine {

struct SdlWindowSize {
  int width = 0, height = 0;            // window size in points (SDL_GetWindowSize)
  int pixelWidth = 0, pixelHeight = 0;  // drawable size in pixels (SDL_GL_GetDrawableSize)
};

inline constexpr uint32_t kMaxEventAgeMs = 1000;

struct SdlEventClock {
  double clockNow = kNoEventTime;  // the world's clock, seconds; kNoEventTime: no times
  uint32_t ticksNow = 0;           // SDL_GetTicks() at the same moment
};

// The time on the world's clock of an event stamped `timestamp` (SDL ms).
double SdlEventTime(uint32_t timestamp, const SdlEventClock& clock);

// Answers whether the event was an input event that `input` used.
bool FeedSdlEvent(const SDL_Event& event, Input& input, const SdlWindowSize& window,
                  const SdlEventClock& clock = {});

}  // namespace engine
