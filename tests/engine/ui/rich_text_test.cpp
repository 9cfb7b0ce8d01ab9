// Rich-text tags: which count, which are shown as written.
#include "engine/ui/rich_text.h"

#include <gtest/gtest.h>

#include "engine/ui/text.h"

namespace engine {
namespace {

// Checks how tagged text is split into styled runs, and how the plain text is obtained by removing
// the tags that count. The parser and the stripper are tested directly first, then through a text
// element that supplies its own size and colour as the base style.
TEST(RichText, TagsStyleWhatTheyEnclose) {
  const TextStyle base{false, false, 20, Color::White()};
  auto runs = ParseRichText(
      "a<b>b<i>c</i></b><size=30>d</size><color=#FF000080>e</color><color=yellow>f</color>", base);
  // Stops the test on a wrong count, since the lines below index up to runs[5].
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs[0], (TextRun{"a", base}));
  EXPECT_EQ(runs[1], (TextRun{"b", {true, false, 20, Color::White()}}));
  // Styles nest: c keeps the bold of the enclosing tag and adds italic.
  EXPECT_EQ(runs[2], (TextRun{"c", {true, true, 20, Color::White()}}));
  EXPECT_EQ(runs[3], (TextRun{"d", {false, false, 30, Color::White()}}));
  // The last two hex digits are alpha: 80 is 128, out of 255.
  EXPECT_EQ(runs[4].style.color, (Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(runs[5].style.color, (Color{1, 1, 0, 1}));
}

TEST(RichText, TagsThatDoNotCountAreShownAsWritten) {
  struct Case {
    const char* text;
    const char* plain;
  } cases[] = {
      {"<b>bold</b>", "bold"},
      {"<b>open", "<b>open"},                            // never closed
      {"close</b>", "close</b>"},                        // never opened
      {"<b><i>x</b></i>", "<b>x</b>"},                   // crossed: only the inner pair counts
      {"<color=#12>x</color>", "<color=#12>x</color>"},  // malformed colour
      {"<size=0>x</size>", "<size=0>x</size>"},
      {"<u>x</u>", "<u>x</u>"},  // unknown tag
      {"1 < 2 <b>and</b> 3 > 2", "1 < 2 and 3 > 2"},
      {"<<b>x</b>", "<x"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripRichText(c.text), c.plain) << c.text;
}

TEST(RichText, TextElementUsesItsFontSizeAndColour) {
  Text text;
  text.text = "<b>Hi</b> there";
  text.fontSize = 32;
  text.color = Color::Black();
  auto runs = text.Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].style, (TextStyle{true, false, 32, Color::Black()}));
  EXPECT_EQ(text.PlainText(), "Hi there");
  // With rich text off the tags are ordinary characters, so the whole string is a single run.
  text.supportRichText = false;
  EXPECT_EQ(text.PlainText(), "<b>Hi</b> there");
  EXPECT_EQ(text.Runs().size(), 1u);
}

}  // namespace
}  // namespace engine
