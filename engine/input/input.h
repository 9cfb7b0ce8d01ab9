#pragma once
// Input state of the current frame: the primary pointer and the keyboard.
// The app feeds it from SDL events between frames; tests inject directly.
// "Pressed"/"released" flags hold for the frame after the event and are
// cleared at the end of that frame.
#include <bitset>

#include "engine/core/types.h"

namespace engine {

constexpr int kKeyCount = 512;  // SDL scancodes

struct PointerState {
  Vector2 position{0, 0};  // pixels, origin bottom-left
  bool held = false;
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
};

class Input {
 public:
  const PointerState& pointer() const { return pointer_; }
  bool GetKey(int key) const { return InRange(key) && held_[key]; }
  bool GetKeyDown(int key) const { return InRange(key) && down_[key]; }
  bool GetKeyUp(int key) const { return InRange(key) && up_[key]; }

  void PointerDown(Vector2 position);
  void PointerMove(Vector2 position);
  void PointerUp(Vector2 position);
  void KeyDown(int key);
  void KeyUp(int key);
  // Clears the this-frame flags; called by the loop at the end of a frame.
  void EndFrame();

 private:
  static bool InRange(int key) { return key >= 0 && key < kKeyCount; }
  PointerState pointer_;
  std::bitset<kKeyCount> held_, down_, up_;
};

}  // namespace engine
