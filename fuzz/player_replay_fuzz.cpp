// Feeds arbitrary bytes to the replay reader. It must answer true or false
// (never crash, never read out of bounds), and a replay it accepts must be
// written back to text that reads as the same replay.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/run/player_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  PlayerReplay replay;
  std::string error;
  if (!ReadReplay(text, replay, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  PlayerReplay again;
  if (!ReadReplay(WriteReplay(replay), again, error) || !(again == replay)) __builtin_trap();
  return 0;
}
