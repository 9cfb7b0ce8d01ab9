#pragma once
// Rich text: markup tags inside a text change the style of what they
// enclose. Tags: <b>, <i>, <size=N> (N > 0), <color=#RRGGBB>, <color=#RRGGBBAA>
// or <color=name> (black, blue, cyan, green, grey, gray, magenta, orange, red,
// white, yellow). A tag counts only with its matching closing tag (</b>,
// </color>, ...) and properly nested; anything else is shown as written.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/types.h"

namespace engine {

struct TextStyle {
  bool bold = false;
  bool italic = false;
  int size = 14;
  Color color = Color::White();
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextRun {
  std::string text;
  TextStyle style;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits `text` into runs of one style each (adjacent runs differ).
std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base);
// The text without its tags.
std::string StripRichText(std::string_view text);

}  // namespace engine
