#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quillon::Serialization {

std::string Base64Encode(std::span<const uint8_t> bytes);

// Decodes padded Base64. ASCII whitespace between characters is skipped;
// anything else that is not a well-formed Base64 text (a character outside
// the alphabet, a length that is not a multiple of four once whitespace is
// removed, padding anywhere but at the end) raises FormatException.
std::vector<uint8_t> Base64Decode(std::string_view text);

}  // namespace Quillon::Serialization
