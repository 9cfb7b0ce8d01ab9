#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding), at memory speed: whole
// groups go through a vector codec where the processor has one (AVX2) and
// through tables elsewhere.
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

namespace detail {
// The pieces of the codec, for tests and fuzzing to hold the fast paths
// against. Base64DecodeRest decodes text[from..] (from a multiple of four,
// everything before it alphabet characters only) into `out` with every
// check of Base64Decode and answers the bytes written; `out` needs room for
// (text.size() - from) / 4 * 3 bytes.
size_t Base64DecodeRest(std::string_view text, size_t from, uint8_t* out);
// Character by character, without the fast paths.
std::vector<uint8_t> Base64DecodeGeneral(std::string_view text);
// Without the vector steps.
std::string Base64EncodeScalar(std::span<const uint8_t> bytes);
}  // namespace detail

}  // namespace Quillon::Serialization
