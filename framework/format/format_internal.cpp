/*
 * Turns numbers into significant decimal digits with a power-of-ten scale, rounds that form, and
 * reads small pieces of patterns. ToDigits peels integers digit by digit, while floats and doubles
 * are rendered by fmt and read back by ReadRendered. RoundTo then works on decimal characters
 * instead of binary values, so callers can shift the scale first without losing precision. Between
 * calls the digits have no trailing zeros, and zero is an empty string with scale 0 and no sign.
 */
#include "framework/format/format_internal.h"

#include <cmath>
#include <cstring>

#include <fmt/format.h>

namespace Quillon::Formatting::detail {
namespace {

// Reads fmt's rendering of a finite, non-negative number ("123.45",
// "1.2345e+02", "5e-07") into digits and scale.
void ReadRendered(const char* text, size_t length, DecimalDigits& out) {
  int count = 0;
  int pointAt = -1;  // digits before the point
  int leadingZeros = 0;
  size_t i = 0;
  for (; i < length; ++i) {
    const char c = text[i];
    if (c == '.') {
      // Leading zeros count as places here and are taken off again in the scale: "0.0012" gives
      // pointAt 1, three leading zeros and scale -2, which is 0.12 times 10^-2.
      pointAt = count + leadingZeros;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (count == 0 && c == '0') {
      ++leadingZeros;  // zeros before the first significant digit
      continue;
    }
    if (count < DecimalDigits::kMaxDigits) out.digits[count++] = c;
  }
  int exponent = 0;
  if (i < length && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool minus = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) exponent = exponent * 10 + (text[i] - '0');
    if (minus) exponent = -exponent;
  }
  // Must come before the trailing zeros are cut, because they are still places: "100" keeps the
  // digit 1 with scale 3.
  if (pointAt < 0) pointAt = count + leadingZeros;
  while (count > 0 && out.digits[count - 1] == '0') --count;
  out.digits[count] = 0;
  out.scale = count == 0 ? 0 : pointAt - leadingZeros + exponent;
}

}  // namespace

int DecimalDigits::count() const { return static_cast<int>(std::strlen(digits)); }

void DecimalDigits::RoundTo(int position) {
  int i = 0;
  while (i < position && digits[i] != 0) ++i;
  // A carry runs left over nines and drops them: 9.96 (digits 996, scale 1) rounded to two digits
  // becomes digit 1 with scale 2, which is 10. At position 0 the first digit decides, so 0.6
  // becomes 1.
  if (i == position && i >= 0 && digits[i] >= '5') {
    while (i > 0 && digits[i - 1] == '9') --i;
    if (i > 0) {
      ++digits[i - 1];
    } else {
      ++scale;
      digits[0] = '1';
      i = 1;
    }
  } else {
    while (i > 0 && digits[i - 1] == '0') --i;
  }
  if (i <= 0) {
    i = 0;
    scale = 0;
    negative = false;
  }
  digits[i] = 0;
}

Special ToDigits(const Number& value, int precision, DecimalDigits& out) {
  out = DecimalDigits{};
  if (value.IsInteger()) {
    out.negative = value.integer < 0;
    // Negating in unsigned arithmetic also gives the right magnitude for the smallest int64, whose
    // positive value does not fit in int64_t.
    uint64_t magnitude =
        out.negative ? ~static_cast<uint64_t>(value.integer) + 1 : static_cast<uint64_t>(value.integer);
    char reversed[DecimalDigits::kMaxDigits];
    int count = 0;
    while (magnitude > 0) {
      reversed[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    }
    // The scale counts the trailing zeros that are dropped next: 1200 is stored as digits 12 with
    // scale 4.
    out.scale = count;
    int kept = count;
    while (kept > 0 && reversed[count - kept] == '0') --kept;  // trailing zeros of the number
    for (int i = 0; i < kept; ++i) out.digits[i] = reversed[count - 1 - i];
    out.digits[kept] = 0;
    if (kept == 0) out.negative = false;
    return Special::None;
  }
  const double real = value.real;
  if (std::isnan(real)) return Special::NaN;
  if (std::isinf(real)) return real > 0 ? Special::PositiveInfinity : Special::NegativeInfinity;
  out.negative = std::signbit(real);
  const double magnitude = std::fabs(real);
  if (magnitude == 0) {
    out.negative = false;
    return Special::None;
  }
  char text[64];
  fmt::format_to_n_result<char*> end;
  if (precision <= 0) {
    // Rendered as a float, 0.1f gives "0.1"; as a double it would show the digits of its binary
    // error.
    if (value.kind == Number::Kind::Single)
      end = fmt::format_to_n(text, sizeof text, "{}", static_cast<float>(magnitude));
    else end = fmt::format_to_n(text, sizeof text, "{}", magnitude);
  } else {
    if (precision > DecimalDigits::kMaxDigits) precision = DecimalDigits::kMaxDigits;
    end = fmt::format_to_n(text, sizeof text, "{:.{}e}", magnitude, precision - 1);
  }
  ReadRendered(text, static_cast<size_t>(end.out - text), out);
  if (out.isZero()) out.negative = false;
  return Special::None;
}

void AppendPadded(std::string& out, int64_t value, int minDigits) {
  char reversed[24];
  int count = 0;
  // The loop runs at least once, so 0 still yields a digit.
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int i = count; i < minDigits; ++i) out += '0';
  while (count > 0) out += reversed[--count];
}

int RepeatCount(std::string_view format, size_t at) {
  size_t end = at;
  while (end < format.size() && format[end] == format[at]) ++end;
  return static_cast<int>(end - at);
}

// Needs `i` inside the format. A malformed quote may already have appended text and leaves `i`
// unmoved, so the caller has to restore `out`. Inside quotes a backslash is an ordinary character.
Literal AppendLiteral(std::string& out, std::string_view format, size_t& i) {
  const char c = format[i];
  if (c == '\\') {
    if (i + 1 >= format.size()) return Literal::Malformed;
    out += format[i + 1];
    i += 2;
    return Literal::Appended;
  }
  if (c != '\'' && c != '"') return Literal::None;
  size_t end = i + 1;
  while (end < format.size() && format[end] != c) out += format[end++];
  if (end >= format.size()) return Literal::Malformed;
  i = end + 1;
  return Literal::Appended;
}

}  // namespace Quillon::Formatting::detail
