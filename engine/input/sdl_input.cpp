/*
 * Translates SDL events into calls on Input. FeedSdlEvent first turns the event's stamp into a
 * time of the world's clock, then picks a branch by event type, converts positions to bottom-left
 * pixels and calls the matching Input method. No state is kept here: window size and clock come in
 * with each call, so both must be current when the events are pumped.
 */
#include "engine/input/sdl_input.h"

#include <algorithm>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_touch.h>

#include "engine/input/keys.h"

namespace engine {

// FeedSdlEvent casts scancodes to key codes without a table, so a constant that disagreed would
// silently stand for another key.
static_assert(Key::A == SDL_SCANCODE_A && Key::C == SDL_SCANCODE_C && Key::D == SDL_SCANCODE_D &&
              Key::S == SDL_SCANCODE_S && Key::W == SDL_SCANCODE_W && Key::Return == SDL_SCANCODE_RETURN &&
              Key::Escape == SDL_SCANCODE_ESCAPE && Key::Backspace == SDL_SCANCODE_BACKSPACE &&
              Key::Tab == SDL_SCANCODE_TAB && Key::Space == SDL_SCANCODE_SPACE &&
              Key::Home == SDL_SCANCODE_HOME && Key::Delete == SDL_SCANCODE_DELETE &&
              Key::End == SDL_SCANCODE_END && Key::Right == SDL_SCANCODE_RIGHT &&
              Key::Left == SDL_SCANCODE_LEFT && Key::Down == SDL_SCANCODE_DOWN &&
              Key::Up == SDL_SCANCODE_UP && Key::KeypadEnter == SDL_SCANCODE_KP_ENTER &&
              Key::LeftCtrl == SDL_SCANCODE_LCTRL && Key::LeftShift == SDL_SCANCODE_LSHIFT &&
              Key::LeftAlt == SDL_SCANCODE_LALT && Key::RightCtrl == SDL_SCANCODE_RCTRL &&
              Key::RightShift == SDL_SCANCODE_RSHIFT && Key::RightAlt == SDL_SCANCODE_RALT);
// Scancodes run below SDL_NUM_SCANCODES, so each one SDL defines is a key index under kKeyCount.
static_assert(kKeyCount == SDL_NUM_SCANCODES);

namespace {

// A size of zero, as in a default SdlWindowSize, gives scale 1 instead of a division by zero.
float Ratio(int pixels, int points) {
  return points > 0 && pixels > 0 ? float(pixels) / float(points) : 1.0f;
}

// Pixel rows count from the bottom: the top row of the window is height - 1.
Vector2 FromWindow(int x, int y, const SdlWindowSize& window) {
  const float sx = Ratio(window.pixelWidth, window.width);
  const float sy = Ratio(window.pixelHeight, window.height);
  // For 600 points shown as 1200 pixels, y 0 becomes row 1199 and y 599 becomes row 1.
  return {float(x) * sx, float(window.height) * sy - 1.0f - float(y) * sy};
}

// Touch positions are fractions of the window, 0 to 1 from the top-left.
Vector2 FromTouch(float x, float y, const SdlWindowSize& window) {
  const float width = float(window.width) * Ratio(window.pixelWidth, window.width);
  const float height = float(window.height) * Ratio(window.pixelHeight, window.height);
  // Scaling by size - 1 keeps both ends on real pixels: y 0 gives the top row, y 1 gives row 0.
  return {x * (width - 1.0f), (1.0f - y) * (height - 1.0f)};
}

}  // namespace

double SdlEventTime(uint32_t timestamp, const SdlEventClock& clock) {
  if (clock.clockNow < 0) return kNoEventTime;
  // The difference wraps as SDL's 32-bit ticks do (every 49 days). Events
  // that came in while the queue was read are stamped a little after `now`.
  const int64_t age = static_cast<int32_t>(clock.ticksNow - timestamp);
  if (age > kMaxEventAgeMs || -age > kMaxEventAgeMs) return kNoEventTime;
  // With clockNow 5.0 and ticksNow 1000, stamp 980 gives 4.98 and stamp 1005 gives 5.0. The outer
  // limit keeps an event from before the clock's start at 0, as negative clock values mean no
  // time.
  return std::max(0.0, clock.clockNow - static_cast<double>(std::max<int64_t>(age, 0)) / 1000.0);
}

bool FeedSdlEvent(const SDL_Event& event, Input& input, const SdlWindowSize& window,
                  const SdlEventClock& clock) {
  const double time = SdlEventTime(event.common.timestamp, clock);
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const SDL_MouseButtonEvent& e = event.button;
      if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT) return false;
      const Vector2 position = FromWindow(e.x, e.y, window);
      if (event.type == SDL_MOUSEBUTTONDOWN) input.PointerDown(position, kMousePointerId, time);
      else input.PointerUp(position, kMousePointerId);
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      input.PointerMove(FromWindow(event.motion.x, event.motion.y, window), kMousePointerId);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      const SDL_MouseWheelEvent& e = event.wheel;
      if (e.which == SDL_TOUCH_MOUSEID) return false;
      // A flipped wheel reports reversed amounts; the sign turns them back.
      const float flip = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.PointerScroll(Vector2(e.preciseX, e.preciseY) * flip);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_TouchFingerEvent& e = event.tfinger;
      if (e.touchId == SDL_MOUSE_TOUCHID) return false;
      const Vector2 position = FromTouch(e.x, e.y, window);
      const PointerId id = static_cast<PointerId>(e.fingerId);
      // A finger that moves while the pointer is not held counts as used but moves nothing.
      if (event.type == SDL_FINGERDOWN) input.PointerDown(position, id, time);
      else if (event.type == SDL_FINGERUP) input.PointerUp(position, id);
      else if (input.pointer().held) input.PointerMove(position, id);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_KeyboardEvent& e = event.key;
      // Auto-repeat of a held key is no new press.
      if (e.repeat) return false;
      const int key = static_cast<int>(e.keysym.scancode);
      if (event.type == SDL_KEYDOWN) input.KeyDown(key, time);
      else input.KeyUp(key);
      return true;
    }
    case SDL_TEXTINPUT:
      input.TextInput(event.text.text);
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
      // Releases made while another window has the focus may not arrive here, so everything held
      // is let go now.
      input.ReleaseAll();
      return true;
    default:
      return false;
  }
}

}  // namespace engine
