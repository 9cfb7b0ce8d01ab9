#include "engine/input/input.h"

namespace engine {

void Input::PointerDown(Vector2 position) {
  pointer_.position = position;
  if (!pointer_.held) pointer_.pressed = true;
  pointer_.held = true;
}

void Input::PointerMove(Vector2 position) { pointer_.position = position; }

void Input::PointerUp(Vector2 position) {
  pointer_.position = position;
  if (pointer_.held) pointer_.released = true;
  pointer_.held = false;
}

void Input::KeyDown(int key) {
  if (!InRange(key)) return;
  if (!held_[key]) down_[key] = true;
  held_[key] = true;
}

void Input::KeyUp(int key) {
  if (!InRange(key)) return;
  if (held_[key]) up_[key] = true;
  held_[key] = false;
}

void Input::EndFrame() {
  pointer_.pressed = pointer_.released = false;
  down_.reset();
  up_.reset();
}

}  // namespace engine
