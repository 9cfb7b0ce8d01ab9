/*
 * Decodes, counts and writes UTF-8. Length and Offset both step with Next, so their positions
 * agree even on malformed text.
 */
#include "engine/ui/utf8.h"

namespace engine::utf8 {

// pos must be less than text.size(), because the lead byte is read unchecked.
int Next(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  int length = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 0;
  if (length == 0 || pos + size_t(length) > text.size()) {
    ++pos;
    return -1;
  }
  // The shift strips the length bits. For the bytes E2 82 AC, the lead leaves 2, then 0x82, then
  // 0x20AC.
  int code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const unsigned char c = byte(pos + size_t(i));
    if ((c & 0xC0) != 0x80) {
      // Just the lead is skipped, so the byte that broke the sequence is read again as a possible
      // lead.
      ++pos;
      return -1;
    }
    code = (code << 6) | (c & 0x3F);
  }
  static constexpr int kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  pos += size_t(length);
  // Overlong forms, surrogates and values past 0x10FFFF are consumed whole and give a single -1:
  // C0 80 advances by two bytes.
  if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  return code;
}

int Length(std::string_view text) {
  int count = 0;
  for (size_t pos = 0; pos < text.size(); ++count) Next(text, pos);
  return count;
}

size_t Offset(std::string_view text, int index) {
  size_t pos = 0;
  for (int i = 0; i < index && pos < text.size(); ++i) Next(text, pos);
  return pos;
}

// The value is not checked, so callers must pass a valid code point.
void Append(std::string& out, int c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace engine::utf8
