#pragma once
// A text element. With `supportRichText` its markup tags (rich_text.h) style
// the runs; without it the text is shown as written.
#include <string>
#include <vector>

#include "engine/ui/font_ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/widget_event.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// Wrap: lines wider than the element break at spaces; Overflow: they run on.
enum class HorizontalWrapMode { Wrap, Overflow };

class Text : public ComponentOf<Text, Graphic> {
 public:
  std::string text;
  FontRef font;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool supportRichText = true;
  float lineSpacing = 1;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;

  // The runs to draw, styled from the font size and colour.
  std::vector<TextRun> Runs() const;
  // The same into `runs`, through a parser that keeps its storage.
  void Runs(RichTextParser& parser, std::vector<TextRun>& runs) const;
  // What the reader sees: the text without the tags that count.
  std::string PlainText() const;

  // Replaces the text (reusing its storage) and tells `onTextChanged`, so
  // that self-translating texts see what code writes into the element.
  void SetText(std::string_view value) {
    text.assign(value);
    onTextChanged.Invoke();
  }
  WidgetEvent<> onTextChanged;
};

}  // namespace engine
