#pragma once
// Handle to the font a text element uses. Drawing resolves it by name.
#include <string>

namespace engine {

struct FontRef {
  std::string name;
  bool empty() const { return name.empty(); }
  friend bool operator==(const FontRef&, const FontRef&) = default;
};

}  // namespace engine
