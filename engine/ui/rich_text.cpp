/*
 * Turns marked-up text into runs of one style each in three passes: cut the text into tokens, pair
 * each closing tag with its opening one, then walk the tokens with a stack of styles. A tag that
 * fails a check in the first two passes keeps its source characters and comes out as text in the
 * third. Tokens only view the caller's text; characters are copied when a run is written. Adding a
 * tag means changing KnownTag, ValidOpening and Apply together.
 */
#include "engine/ui/rich_text.h"

#include <charconv>
#include <optional>

namespace engine {
namespace {

enum class TokenKind { Text, Open, Close };

// All views point into the text given to Tokenize, so tokens are usable only while that text
// lives. A parser that is kept still holds the old ones until its next Parse clears them.
struct Token {
  TokenKind kind;
  std::string_view source;  // the characters as written
  std::string_view name;
  std::string_view value;
  // Set on both ends of a pair by MatchTags. Text tokens stay false, which lets Parse treat text
  // and stray tags alike.
  bool matched = false;
};

bool KnownTag(std::string_view name) {
  return name == "b" || name == "i" || name == "size" || name == "color";
}

std::optional<float> HexByte(std::string_view hex) {
  int value = 0;
  auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  // The end check refuses "1g", where from_chars stops after the 1 and still reports success.
  if (error != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
  return float(value) / 255.0f;
}

std::optional<Color> ParseColor(std::string_view value) {
  struct Named {
    std::string_view name;
    Color color;
  };
  static constexpr Named kNames[] = {
      {"black", {0, 0, 0, 1}},    {"blue", {0, 0, 1, 1}},          {"cyan", {0, 1, 1, 1}},
      {"green", {0, 0.5f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"magenta", {1, 0, 1, 1}},  {"orange", {1, 0.647f, 0, 1}},   {"red", {1, 0, 0, 1}},
      {"white", {1, 1, 1, 1}},    {"yellow", {1, 1, 0, 1}},
  };
  for (const Named& n : kNames)
    if (n.name == value) return n.color;
  // Seven characters are '#' and three pairs, nine add the alpha pair. Testing the length first
  // also keeps value[0] from being read on an empty view.
  if (value.size() != 7 && value.size() != 9) return std::nullopt;
  if (value[0] != '#') return std::nullopt;
  Color c;
  float* channels[] = {&c.r, &c.g, &c.b, &c.a};
  // For "#FF8000" the pairs start at 1, 3 and 5, giving 1, 0.502 and 0; alpha then keeps the value
  // Color started with.
  for (size_t i = 0; 1 + 2 * i < value.size(); ++i) {
    auto byte = HexByte(value.substr(1 + 2 * i, 2));
    if (!byte) return std::nullopt;
    *channels[i] = *byte;
  }
  return c;
}

std::optional<int> ParseSize(std::string_view value) {
  int size = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
  // The whole value must be a positive number that fits an int: "12px", "0", an empty value and an
  // overflowing one are all refused.
  if (error != std::errc() || end != value.data() + value.size() || size <= 0) return std::nullopt;
  return size;
}

// hasValue is separate from value because "<b=>" has an empty value but still an equals sign, and
// is refused. Apply dereferences the parsed size and colour unchecked, relying on this test.
bool ValidOpening(std::string_view name, std::string_view value, bool hasValue) {
  if (name == "b" || name == "i") return !hasValue;
  if (name == "size") return hasValue && ParseSize(value).has_value();
  if (name == "color") return hasValue && ParseColor(value).has_value();
  return false;
}

// A tag that is not well formed becomes text.
Token ReadTag(std::string_view tag) {
  const std::string_view inner = tag.substr(1, tag.size() - 2);
  if (!inner.empty() && inner[0] == '/') {
    const std::string_view name = inner.substr(1);
    if (KnownTag(name)) return {TokenKind::Close, tag, name, {}};
    return {TokenKind::Text, tag, {}, {}};
  }
  const size_t eq = inner.find('=');
  // Without an equals sign eq is npos, and substr then takes the whole of inner as the name.
  const std::string_view name = inner.substr(0, eq);
  const std::string_view value = eq == std::string_view::npos ? std::string_view() : inner.substr(eq + 1);
  if (ValidOpening(name, value, eq != std::string_view::npos)) return {TokenKind::Open, tag, name, value};
  return {TokenKind::Text, tag, {}, {}};
}

void Tokenize(std::string_view text, std::vector<Token>& tokens) {
  tokens.clear();
  size_t start = 0;
  while (start < text.size()) {
    const size_t open = text.find('<', start);
    const size_t close = open == std::string_view::npos ? open : text.find('>', open);
    // The next '<' before the '>' starts the tag again.
    const size_t reopen = open == std::string_view::npos ? open : text.find('<', open + 1);
    if (open == std::string_view::npos || close == std::string_view::npos) {
      tokens.push_back({TokenKind::Text, text.substr(start), {}, {}});
      break;
    }
    // npos is the largest size_t, so a missing second '<' fails this test. In "a<b<i>x" the second
    // '<' (3) comes before the '>' (5): "a<b" becomes text and scanning resumes at "<i>".
    if (reopen < close) {
      tokens.push_back({TokenKind::Text, text.substr(start, reopen - start), {}, {}});
      start = reopen;
      continue;
    }
    if (open > start) tokens.push_back({TokenKind::Text, text.substr(start, open - start), {}, {}});
    tokens.push_back(ReadTag(text.substr(open, close - open + 1)));
    start = close + 1;
  }
}

void MatchTags(std::vector<Token>& tokens, std::vector<size_t>& open) {
  open.clear();
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::Open) open.push_back(i);
    if (tokens[i].kind != TokenKind::Close) continue;
    // Only the innermost open tag can be closed. In "<b><i>x</b></i>" the "</b>" finds i on top
    // and stays text, "</i>" then matches, and "<b>" is left unmatched.
    if (!open.empty() && tokens[open.back()].name == tokens[i].name) {
      tokens[open.back()].matched = tokens[i].matched = true;
      open.pop_back();
    }
  }
}

// Works on a copy with one property changed, so the rest is inherited from the enclosing tag.
TextStyle Apply(TextStyle style, const Token& tag) {
  if (tag.name == "b") style.bold = true;
  else if (tag.name == "i") style.italic = true;
  else if (tag.name == "size") style.size = *ParseSize(tag.value);
  else if (tag.name == "color") style.color = *ParseColor(tag.value);
  return style;
}

// Appends to the first `used` runs of `runs`, writing into the runs beyond
// them (and their strings' storage) before adding new ones.
void Append(std::vector<TextRun>& runs, size_t& used, std::string_view text, const TextStyle& style) {
  if (text.empty()) return;
  // Joining equal neighbours keeps adjacent runs different: "a<x>b" is three tokens but one run.
  if (used > 0 && runs[used - 1].style == style) {
    runs[used - 1].text.append(text);
    return;
  }
  if (used < runs.size()) {
    runs[used].text.assign(text);
    runs[used].style = style;
  } else {
    runs.push_back({std::string(text), style});
  }
  ++used;
}

}  // namespace

struct RichTextParser::Lists {
  std::vector<Token> tokens;
  std::vector<size_t> open;
  std::vector<TextStyle> styles;
};

RichTextParser::RichTextParser() : lists_(std::make_unique<Lists>()) {}
// Defined here, where Lists is complete, because unique_ptr needs the full type to delete it.
RichTextParser::~RichTextParser() = default;

// The text must not point into the strings of `runs`, which are overwritten while the tokens still
// view it.
void RichTextParser::Parse(std::string_view text, const TextStyle& base, std::vector<TextRun>& runs) {
  Lists& l = *lists_;
  Tokenize(text, l.tokens);
  MatchTags(l.tokens, l.open);
  // The base style stays at the bottom: matched tags are balanced, so each pop removes what an
  // earlier push added.
  l.styles.assign(1, base);
  size_t used = 0;
  for (const Token& token : l.tokens) {
    if (!token.matched) Append(runs, used, token.source, l.styles.back());
    else if (token.kind == TokenKind::Open) l.styles.push_back(Apply(l.styles.back(), token));
    else l.styles.pop_back();
  }
  // Drops runs left over from a longer earlier result.
  runs.resize(used);
}

std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base) {
  std::vector<TextRun> runs;
  RichTextParser().Parse(text, base, runs);
  return runs;
}

std::string StripRichText(std::string_view text) {
  std::string plain;
  // The style is irrelevant here, since just the characters are joined; unmatched tags remain in
  // the result.
  for (const TextRun& run : ParseRichText(text, TextStyle{})) plain += run.text;
  return plain;
}

}  // namespace engine
