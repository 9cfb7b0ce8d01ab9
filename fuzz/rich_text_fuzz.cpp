// Feeds arbitrary text to the rich-text parser (texts come from localisation
// tables and the remote welcome notice) and to the UTF-8 walk the text
// fields use. Neither may crash; the runs must hold every character that is
// not a counted tag, in order, and UTF-8 positions must cover the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ui/rich_text.h"
#include "engine/ui/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto runs = engine::ParseRichText(text, engine::TextStyle{});
  std::string joined;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].text.empty()) std::abort();
    if (i > 0 && runs[i].style == runs[i - 1].style) std::abort();  // adjacent runs are merged
    joined += runs[i].text;
  }
  if (joined != engine::StripRichText(text)) std::abort();
  if (text.find('<') == std::string_view::npos && joined != text) std::abort();
  if (joined.size() > text.size()) std::abort();

  const int length = engine::utf8::Length(text);
  if (engine::utf8::Offset(text, length) != text.size()) std::abort();
  std::string reencoded, valid;
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    const int c = engine::utf8::Next(text, pos);
    if (pos <= start) std::abort();
    if (c >= 0) {
      engine::utf8::Append(reencoded, c);
      valid.append(text.substr(start, pos - start));
    }
  }
  if (reencoded != valid) std::abort();  // valid sequences decode and encode back unchanged
  return 0;
}
