#pragma once
// Small UTF-8 helpers for text editing: positions count code points.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// Number of code points (each malformed byte counts as one).
int Length(std::string_view text);
// Byte offset of code point `index` (clamped to the text).
size_t Offset(std::string_view text, int index);
// Reads one code point at `pos` and advances it; answers -1 for a malformed
// sequence (skipping one byte).
int Next(std::string_view text, size_t& pos);
// Appends the UTF-8 form of `codePoint`.
void Append(std::string& out, int codePoint);

}  // namespace engine::utf8
