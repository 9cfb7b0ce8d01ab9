#pragma once
// Key codes of engine::Input: physical key positions, numbered as SDL's
// scancodes (sdl_input.cpp checks that they agree), so a key means the same
// place on every keyboard layout.
namespace engine::Key {

constexpr int A = 4;
constexpr int C = 6;
constexpr int D = 7;
constexpr int S = 22;
constexpr int W = 26;
constexpr int Alpha1 = 30;  // the digit row: 1 to 9, then 0
constexpr int Alpha2 = 31;
constexpr int Alpha3 = 32;
constexpr int Alpha4 = 33;
constexpr int Alpha5 = 34;
constexpr int Alpha6 = 35;
constexpr int Alpha7 = 36;
constexpr int Alpha8 = 37;
constexpr int Alpha9 = 38;
constexpr int Alpha0 = 39;
constexpr int Return = 40;
constexpr int Escape = 41;
constexpr int Backspace = 42;
constexpr int Tab = 43;
constexpr int Space = 44;
constexpr int Home = 74;
constexpr int Delete = 76;
constexpr int End = 77;
constexpr int Right = 79;
constexpr int Left = 80;
constexpr int Down = 81;
constexpr int Up = 82;
constexpr int KeypadEnter = 88;
constexpr int LeftCtrl = 224;
constexpr int LeftShift = 225;
constexpr int LeftAlt = 226;
constexpr int RightCtrl = 228;
constexpr int RightShift = 229;
constexpr int RightAlt = 230;

}  // namespace engine::Key
