#pragma once
// Internal to the formatting module: a number as a string of significant
// decimal digits and a decimal exponent (the form in which every numeric
// format rounds and lays out its digits; it lives on the stack), and the
// pieces of pattern reading that numbers, dates and durations share.
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/format/format.h"

namespace Quillon::Formatting::detail {

struct DecimalDigits {
  static constexpr int kMaxDigits = 20;
  // '0'..'9' without trailing zeros, then a NUL; empty for zero.
  char digits[kMaxDigits + 1] = {};
  // The value is 0.d1d2d3... times 10^scale.
  int scale = 0;
  bool negative = false;
  bool isZero() const { return digits[0] == 0; }
  int count() const;

  // Rounds half away from zero to `position` digits (counted from the first
  // significant digit; 0 or less rounds everything away). A value that
  // becomes zero loses its sign.
  void RoundTo(int position);
};

enum class Special : uint8_t { None, PositiveInfinity, NegativeInfinity, NaN };

// The digits of `value`, from `precision` significant digits for floats and
// doubles (0: the shortest form that reads back as the same value) and all
// of them for integers. Infinity and NaN answer their kind instead.
Special ToDigits(const Number& value, int precision, DecimalDigits& out);

// The significant digits a float or double is shown with by default.
inline int DefaultPrecision(const Number& value) { return value.kind == Number::Kind::Single ? 7 : 15; }

// Appends at least `minDigits` digits of `value` (not negative).
void AppendPadded(std::string& out, int64_t value, int minDigits);

// How many times the character at `at` repeats from there.
int RepeatCount(std::string_view format, size_t at);

enum class Literal : uint8_t { None, Appended, Malformed };
// At a quote ('...' or "...") or a backslash: appends the literal text and
// moves `i` past it. Malformed: an unclosed quote or a backslash at the end.
Literal AppendLiteral(std::string& out, std::string_view format, size_t& i);

}  // namespace Quillon::Formatting::detail
