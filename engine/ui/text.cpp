/*
 * Turns a text element's string into styled runs or into bare text, and registers its fields and
 * SetText for reflection. The supportRichText flag picks between the markup parser and a single
 * run holding the string as written.
 */
#include "engine/ui/text.h"

#include "engine/reflect/type_builder.h"

namespace engine {

std::vector<TextRun> Text::Runs() const {
  std::vector<TextRun> runs;
  RichTextParser parser;
  Runs(parser, runs);
  return runs;
}

void Text::Runs(RichTextParser& parser, std::vector<TextRun>& runs) const {
  const TextStyle base{false, false, fontSize, color};
  if (supportRichText) {
    parser.Parse(text, base, runs);
    return;
  }
  // An empty string gives no runs. Otherwise resizing to one, rather than clearing, lets runs[0]
  // keep its string storage from the previous call.
  runs.resize(text.empty() ? 0 : 1);
  if (text.empty()) return;
  runs[0].text.assign(text);
  runs[0].style = base;
}

std::string Text::PlainText() const { return supportRichText ? StripRichText(text) : text; }

}  // namespace engine

REFLECT_TYPE(engine::Text, engine::Graphic) {
  using engine::Text;
  type.Field("text", &Text::text);
  type.Property(
      "font", [](const Text& t) { return t.font.name; },
      [](Text& t, std::string name) { t.font.name = std::move(name); });
  type.Field("fontSize", &Text::fontSize);
  type.Field("alignment", &Text::alignment);
  type.Field("supportRichText", &Text::supportRichText);
  type.Field("lineSpacing", &Text::lineSpacing);
  type.Field("horizontalOverflow", &Text::horizontalOverflow);
  type.Operation("SetText", [](Text& t, const std::string& text) { t.SetText(text); });
}
