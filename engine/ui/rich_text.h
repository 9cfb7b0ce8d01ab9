#pragma once
// Rich text: markup tags inside a text change the style of what they
// enclose. Tags: <b>, <i>, <size=N> (N > 0), <color=#RRGGBB>, <color=#RRGGBBAA>
// or <color=name> (black, blue, cyan, green, grey, gray, magenta, orange, red,
// white, yellow). A tag counts only with its matching closing tag (</b>,
// </color>, ...) and properly nested; anything else is shown as written.
#include <memory>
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

// The same for a caller that parses often: the parser keeps its working
// lists and writes into the runs (and their strings) it is given, so that
// parsing again allocates nothing once they have grown.
class RichTextParser {
 public:
  RichTextParser();
  ~RichTextParser();
  RichTextParser(const RichTextParser&) = delete;
  RichTextParser& operator=(const RichTextParser&) = delete;
  void Parse(std::string_view text, const TextStyle& base, std::vector<TextRun>& runs);

 private:
  struct Lists;
  std::unique_ptr<Lists> lists_;
};
// The text without its tags.
std::string StripRichText(std::string_view text);

}  // namespace engine
