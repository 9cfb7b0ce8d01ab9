#include "framework/persistence/base64.h"

#include <array>

#include "framework/values/serialize_errors.h"

namespace Quillon::Serialization {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kPad = -2;
constexpr int8_t kSpace = -3;
constexpr int8_t kInvalid = -1;

constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  table['='] = kPad;
  for (char c : {' ', '\t', '\r', '\n'}) table[static_cast<uint8_t>(c)] = kSpace;
  return table;
}
constexpr auto kDecode = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t n = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t n = uint32_t{bytes[i]} << 16;
    if (rest == 2) n |= uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
  // Gather the significant characters' values first (whitespace dropped).
  std::vector<int8_t> digits;
  digits.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    int8_t d = kDecode[static_cast<uint8_t>(text[i])];
    if (d == kSpace) continue;
    if (d == kInvalid)
      throw FormatException("Invalid Base64 text: character at offset " + std::to_string(i) +
                            " is not in the Base64 alphabet");
    digits.push_back(d);
  }
  if (digits.size() % 4 != 0)
    throw FormatException("Invalid Base64 text: length " + std::to_string(digits.size()) +
                          " is not a multiple of 4");
  size_t padding = 0;
  while (padding < digits.size() && digits[digits.size() - 1 - padding] == kPad) ++padding;
  if (padding > 2) throw FormatException("Invalid Base64 text: more than two padding characters");
  for (size_t i = 0; i + padding < digits.size(); ++i)
    if (digits[i] == kPad) throw FormatException("Invalid Base64 text: padding before the end");

  std::vector<uint8_t> out;
  out.reserve(digits.size() / 4 * 3);
  for (size_t i = 0; i < digits.size(); i += 4) {
    bool last = i + 4 == digits.size();
    size_t pads = last ? padding : 0;
    uint32_t n = 0;
    for (size_t k = 0; k < 4; ++k) n = (n << 6) | (k < 4 - pads ? static_cast<uint32_t>(digits[i + k]) : 0u);
    out.push_back(static_cast<uint8_t>(n >> 16));
    if (pads < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (pads < 1) out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}

}  // namespace Quillon::Serialization
