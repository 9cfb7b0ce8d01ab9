// Numeric formats: the standard letters and the custom patterns of .NET, in
// the invariant culture.
#include <algorithm>
#include <cctype>

#include "framework/format/format.h"
#include "framework/format/format_internal.h"

namespace Quillon::Formatting {
namespace {

using detail::DecimalDigits;
using detail::Special;

constexpr std::string_view kCurrency = "\xC2\xA4";      // ¤
constexpr std::string_view kPerMille = "\xE2\x80\xB0";  // ‰
constexpr int kGroupSize = 3;

// Only for values that ToDigits reported as special; anything but the two infinities comes out as
// NaN.
void AppendSpecial(std::string& out, Special special) {
  switch (special) {
    case Special::PositiveInfinity:
      out += "Infinity";
      break;
    case Special::NegativeInfinity:
      out += "-Infinity";
      break;
    default:
      out += "NaN";
      break;
  }
}

void AppendExponent(std::string& out, int exponent, char letter, int minDigits, bool alwaysSign) {
  out += letter;
  if (exponent < 0) out += '-';
  else if (alwaysSign) out += '+';
  // Widened before the negation, so that no int value can overflow. AppendPadded takes only
  // non-negative values.
  detail::AppendPadded(out, exponent < 0 ? -static_cast<int64_t>(exponent) : exponent, minDigits);
}

// Integer part and `decimals` fraction digits of a rounded number.
void AppendFixed(std::string& out, const DecimalDigits& number, int decimals, bool grouped) {
  // Expects digits already rounded to `decimals` places, since whatever lies beyond them is simply
  // cut off. Once the stored digits run out, zeros stand in for the trimmed ones.
  const char* digit = number.digits;
  int integerDigits = number.scale;
  if (integerDigits > 0) {
    for (int left = integerDigits; left > 0; --left) {
      out += *digit ? *digit++ : '0';
      // `left - 1` integer digits still follow, so a comma goes in when that is a multiple of
      // three: 1234567 gets one after the 1 and one after the 4.
      if (grouped && left > 1 && (left - 1) % kGroupSize == 0) out += ',';
    }
  } else {
    out += '0';
  }
  if (decimals <= 0) return;
  out += '.';
  // A negative scale means zeros right after the point: 0.0012 has scale -2, so with four decimals
  // two zeros precede the 12.
  for (int position = integerDigits; position < 0 && decimals > 0; ++position, --decimals) out += '0';
  for (; decimals > 0; --decimals) out += *digit ? *digit++ : '0';
}

// Plain notation covers scales from -3 to `maxDigits`: 0.0001 (scale -3) stays plain, while
// 0.00001 becomes 1E-05. `maxDigits` only decides the notation; the stored digits are all written,
// so a caller that wants fewer rounds first.
void AppendGeneral(std::string& out, const DecimalDigits& number, int maxDigits, char expLetter) {
  int position = number.scale;
  bool scientific = false;
  if (position > maxDigits || position < -3) {
    position = 1;
    scientific = true;
  }
  const char* digit = number.digits;
  if (position > 0) {
    do {
      out += *digit ? *digit++ : '0';
    } while (--position > 0);
  } else {
    out += '0';
  }
  if (*digit || position < 0) {
    out += '.';
    for (; position < 0; ++position) out += '0';
    while (*digit) out += *digit++;
  }
  // The scale belongs to the form 0.d1d2..., while here one digit stands before the point, hence
  // the minus one.
  if (scientific) AppendExponent(out, number.isZero() ? 0 : number.scale - 1, expLetter, 2, true);
}

// "X": two's complement of the value at its own width.
void AppendHex(std::string& out, const Number& value, bool upper, int minDigits) {
  // An Int32 is narrowed first, so -1 gives eight F digits and not the sixteen of its widened
  // int64 form.
  uint64_t bits = value.kind == Number::Kind::Int32
                      ? static_cast<uint32_t>(static_cast<int32_t>(value.integer))
                      : static_cast<uint64_t>(value.integer);
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[16];
  int count = 0;
  do {
    reversed[count++] = alphabet[bits & 15];
    bits >>= 4;
  } while (bits != 0);
  for (int i = count; i < minDigits; ++i) out += '0';
  while (count > 0) out += reversed[--count];
}

// A standard format: a letter and up to two digits of precision (-1: none).
bool ParseStandard(std::string_view format, char& letter, int& precision) {
  // A refusal here is no error: AppendNumber then reads the format as a custom pattern. "pts"
  // therefore prints as literal text, while a lone unknown letter passes and is refused later by
  // AppendStandard.
  if (format.empty() || format.size() > 3 || !std::isalpha(static_cast<unsigned char>(format[0])))
    return false;
  precision = -1;
  for (size_t i = 1; i < format.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(format[i]))) return false;
    precision = (precision < 0 ? 0 : precision * 10) + (format[i] - '0');
  }
  letter = format[0];
  return true;
}

// Takes the digits once, then each letter rounds them to its own number of places and lays them
// out. `precision` is -1 when the format gives none, and each letter picks its own default.
bool AppendStandard(std::string& out, const Number& value, char letter, int precision) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if ((upper == 'D' || upper == 'X') && !value.IsInteger()) return false;
  if (upper == 'X') {
    AppendHex(out, value, letter == 'X', precision);
    return true;
  }
  // Significant digits to take from a float or double: the type's own,
  // more for "G" with a larger precision, the shortest exact form for "R".
  int digitsWanted = 0;
  if (!value.IsInteger() && upper != 'R') {
    const int most = value.kind == Number::Kind::Single ? 9 : 17;
    // Clamping means "G3" on a double still reads 15 digits and is rounded to 3 later, while "G17"
    // reads all 17.
    digitsWanted = std::clamp(precision, detail::DefaultPrecision(value), most);
    // Other letters stay at the default, so further decimals, as in "F20", are filled with zeros
    // instead of binary noise.
    if (upper != 'G') digitsWanted = detail::DefaultPrecision(value);
  }
  DecimalDigits number;
  if (Special special = detail::ToDigits(value, digitsWanted, number); special != Special::None) {
    // An unknown letter is refused for infinity and NaN too, so whether a format is valid does not
    // depend on the value.
    if (std::string_view("CDEFGNPRX").find(upper) == std::string_view::npos) return false;
    AppendSpecial(out, special);
    return true;
  }
  switch (upper) {
    case 'C': {
      const int decimals = precision < 0 ? 2 : precision;
      // Scale plus decimals is the number of significant digits to keep: 1234.567 has scale 4, so
      // two decimals keep six digits, 1234.57.
      number.RoundTo(number.scale + decimals);
      if (number.negative) out += '(';
      out += kCurrency;
      AppendFixed(out, number, decimals, true);
      if (number.negative) out += ')';
      return true;
    }
    case 'D': {
      if (number.negative) out += '-';
      const char* digit = number.digits;
      // Zero has scale 0 but still needs one digit. The minus sign is not counted in the padding,
      // so -42 with "D5" gives -00042.
      const int length = std::max(number.scale, 1);
      for (int i = length; i < precision; ++i) out += '0';
      for (int i = 0; i < length; ++i) out += *digit ? *digit++ : '0';
      return true;
    }
    case 'E': {
      const int decimals = precision < 0 ? 6 : precision;
      // One digit before the point plus the decimals: 1234.5 with "E2" keeps 123 and shows
      // 1.23E+003.
      number.RoundTo(decimals + 1);
      if (number.negative) out += '-';
      const char* digit = number.digits;
      out += *digit ? *digit++ : '0';
      if (decimals > 0) {
        out += '.';
        for (int i = 0; i < decimals; ++i) out += *digit ? *digit++ : '0';
      }
      AppendExponent(out, number.isZero() ? 0 : number.scale - 1, letter, 3, true);
      return true;
    }
    case 'F':
    case 'N': {
      const int decimals = precision < 0 ? 2 : precision;
      number.RoundTo(number.scale + decimals);
      if (number.negative) out += '-';
      AppendFixed(out, number, decimals, upper == 'N');
      return true;
    }
    case 'P': {
      const int decimals = precision < 0 ? 2 : precision;
      // Shifting the scale multiplies by 100 exactly: 0.1234 with "P1" gets scale 2, keeps three
      // digits and shows 12.3 %.
      if (!number.isZero()) number.scale += 2;
      number.RoundTo(number.scale + decimals);
      if (number.negative) out += '-';
      AppendFixed(out, number, decimals, true);
      out += " %";
      return true;
    }
    case 'G':
    case 'R': {
      // Without a precision an integer gets its own length as the limit and so never turns
      // scientific. With one, 1234 under "G3" rounds to 123 at scale 4, above the limit of 3, and
      // shows 1.23E+03. "R" ignores its precision and is not rounded.
      int maxDigits = precision > 0 ? precision : 0;
      if (upper == 'R' || maxDigits == 0)
        maxDigits = value.IsInteger() ? std::max(number.scale, 1) : detail::DefaultPrecision(value);
      if (upper == 'G' && precision > 0) number.RoundTo(precision);
      else if (upper == 'G' && !value.IsInteger()) number.RoundTo(maxDigits);
      if (number.negative) out += '-';
      // Stepping two letters back turns G into E and g into e, so the exponent keeps the case of
      // the format.
      AppendGeneral(out, number, maxDigits, upper == 'R' ? 'E' : static_cast<char>(letter - ('G' - 'E')));
      return true;
    }
    default:
      return false;
  }
}

// --- Custom patterns ---------------------------------------------------------

// The start of section `index` (0 positive, 1 negative, 2 zero) of a custom
// pattern; a missing or empty section answers the first.
size_t FindSection(std::string_view format, int index) {
  if (index == 0) return 0;
  size_t i = 0;
  int section = 0;
  while (i < format.size()) {
    // Quoted text and escaped characters are skipped, so a ';' inside them does not end a section.
    const char c = format[i++];
    if (c == '\'' || c == '"') {
      while (i < format.size() && format[i++] != c) {
      }
    } else if (c == '\\') {
      if (i < format.size()) ++i;
    } else if (c == ';') {
      if (++section == index) {
        // A section that is empty or at the very end of the format falls back to the first, as in
        // "0;;-" for a negative number.
        if (i < format.size() && format[i] != ';') return i;
        return 0;
      }
    }
  }
  return 0;
}

// `i` is the position just after the E. Without a zero there, directly or behind a sign, the E is
// plain text.
bool IsExponentAt(std::string_view format, size_t i) {
  return (i < format.size() && format[i] == '0') ||
         (i + 1 < format.size() && (format[i] == '+' || format[i] == '-') && format[i + 1] == '0');
}

bool StartsPerMille(std::string_view format, size_t i) {
  return format.substr(i, kPerMille.size()) == kPerMille;
}

// What one section asks for, gathered before any output. "#,##0.0#" has 6 digit places, decimalPos
// 4, firstZero 3 and lastZero 5, and is grouped.
struct Layout {
  int digitCount = 0;   // digit places in the section
  int decimalPos = -1;  // digit places before the point
  // Digit places before the first "0"; the large start value means the section has none.
  int firstZero = 0x7FFFFFFF;
  // Digit places up to and including the last "0".
  int lastZero = 0;
  bool scientific = false;
  bool grouped = false;
  // Power of ten applied to the value before rounding: 2 for each "%", 3 for each "‰", minus 3 for
  // each scaling comma.
  int scaleAdjust = 0;
};

// Must step over quotes, escapes and exponents just as the output loop in AppendCustom does, or
// places would be counted that are never written.
Layout Scan(std::string_view format, size_t start) {
  Layout l;
  int groupPos = -1;
  int groupCount = 0;
  size_t i = start;
  while (i < format.size() && format[i] != ';') {
    const char c = format[i++];
    switch (c) {
      case '#':
        ++l.digitCount;
        break;
      case '0':
        if (l.firstZero == 0x7FFFFFFF) l.firstZero = l.digitCount;
        ++l.digitCount;
        l.lastZero = l.digitCount;
        break;
      case '.':
        if (l.decimalPos < 0) l.decimalPos = l.digitCount;
        break;
      case ',':
        // Whether a comma groups or scales is known only once a later digit or the point shows up,
        // so its place is remembered. In "0,," both commas sit at place 1 and divide by a million;
        // in "#,##0," the first groups and the last divides by 1000.
        if (l.digitCount > 0 && l.decimalPos < 0) {
          if (groupPos >= 0) {
            if (groupPos == l.digitCount) {
              ++groupCount;
              break;
            }
            l.grouped = true;
          }
          groupPos = l.digitCount;
          groupCount = 1;
        }
        break;
      case '%':
        l.scaleAdjust += 2;
        break;
      case '\'':
      case '"':
        while (i < format.size() && format[i++] != c) {
        }
        break;
      case '\\':
        if (i < format.size()) ++i;
        break;
      case 'E':
      case 'e':
        if (IsExponentAt(format, i)) {
          // The exponent's zeros are consumed here so that they do not count as digit places.
          if (format[i] != '0') ++i;
          while (i < format.size() && format[i] == '0') ++i;
          l.scientific = true;
        }
        break;
      default:
        if (StartsPerMille(format, i - 1)) {
          l.scaleAdjust += 3;
          // The sign takes three bytes and the first is already consumed.
          i += kPerMille.size() - 1;
        }
        break;
    }
  }
  if (l.decimalPos < 0) l.decimalPos = l.digitCount;
  if (groupPos >= 0) {
    if (groupPos == l.decimalPos) l.scaleAdjust -= groupCount * 3;
    else l.grouped = true;
  }
  return l;
}

// Picks a section by sign, measures it with Scan, scales and rounds the digits, then walks the
// section again to write them. It refuses no pattern; unknown characters are copied as they are.
bool AppendCustom(std::string& out, const Number& value, std::string_view format) {
  DecimalDigits number;
  if (Special special =
          detail::ToDigits(value, value.IsInteger() ? 0 : detail::DefaultPrecision(value), number);
      special != Special::None) {
    AppendSpecial(out, special);
    return true;
  }
  size_t section = FindSection(format, number.isZero() ? 2 : number.negative ? 1 : 0);
  Layout l;
  // Rounding can turn the value into zero, which then belongs to another section with a layout of
  // its own. With "0.00;(0.00)", -0.001 moves from the negative section to the first and shows
  // 0.00. The second pass stops at the zero check, so the value is scaled only once.
  for (;;) {
    l = Scan(format, section);
    if (number.isZero()) break;
    number.scale += l.scaleAdjust;
    // Plain patterns keep the integer digits plus the fraction places; scientific ones fill every
    // place with a significant digit.
    number.RoundTo(l.scientific ? l.digitCount : number.scale + l.digitCount - l.decimalPos);
    if (number.isZero()) {
      const size_t zero = FindSection(format, 2);
      if (zero != section) {
        section = zero;
        continue;
      }
    }
    break;
  }
  // Places count down to 1 for the units, and the first decimal is place 0. Zeros are forced from
  // firstDigit down and as long as the place is above lastDigit: "000.0#" gives 3 and -1.
  const int firstDigit = l.firstZero < l.decimalPos ? l.decimalPos - l.firstZero : 0;
  const int lastDigit = l.lastZero > l.decimalPos ? l.decimalPos - l.lastZero : 0;
  int digPos;
  int adjust;
  if (l.scientific) {
    digPos = l.decimalPos;
    adjust = 0;
  } else {
    // A positive `adjust` counts integer digits the pattern has no place for, a negative one the
    // places ahead of the first significant digit. 1234 under "0.0" gives 3, and 5 under "000"
    // gives -2.
    digPos = std::max(number.scale, l.decimalPos);
    adjust = number.scale - l.decimalPos;
  }
  // Digits at or above this place get a group separator after them; the
  // integer part ends at place 1.
  const int integerPlaces = std::max(digPos + (adjust < 0 ? adjust : 0), firstDigit);
  auto groupAfter = [&](int place) {
    return l.grouped && place > 1 && place <= integerPlaces && (place - 1) % kGroupSize == 0;
  };

  // A negative number in the first section (no negative section of its own)
  // gets a minus sign; a value that rounded to zero gets none.
  if (number.negative && section == 0 && !number.isZero()) out += '-';

  const char* digit = number.digits;
  bool decimalWritten = false;
  size_t i = section;
  while (i < format.size() && format[i] != ';') {
    const char c = format[i++];
    // The point counts as well, so that ".00" still shows the 12 of 12.3.
    if (adjust > 0 && (c == '#' || c == '0' || c == '.')) {
      // Integer digits beyond the pattern's places come out at the first place.
      while (adjust > 0) {
        out += *digit ? *digit++ : '0';
        if (groupAfter(digPos)) out += ',';
        --digPos;
        --adjust;
      }
    }
    switch (c) {
      case '#':
      case '0': {
        // A NUL means the place stays blank, as with an unused "#".
        char shown;
        if (adjust < 0) {
          ++adjust;
          shown = digPos <= firstDigit ? '0' : 0;
        } else {
          shown = *digit ? *digit++ : digPos > lastDigit ? '0' : 0;
        }
        if (shown) {
          out += shown;
          if (groupAfter(digPos)) out += ',';
        }
        --digPos;
        break;
      }
      case '.':
        // The point appears once, and only if a decimal follows: 5 under "0.##" shows 5 without a
        // point.
        if (digPos != 0 || decimalWritten) break;
        if (lastDigit < 0 || (l.decimalPos < l.digitCount && *digit)) {
          out += '.';
          decimalWritten = true;
        }
        break;
      case ',':
        break;
      case '%':
        out += '%';
        break;
      case '\'':
      case '"':
        while (i < format.size() && format[i] != c) out += format[i++];
        if (i < format.size()) ++i;
        break;
      case '\\':
        if (i < format.size()) out += format[i++];
        break;
      case 'E':
      case 'e':
        if (l.scientific && IsExponentAt(format, i)) {
          bool alwaysSign = false;
          if (format[i] == '+') alwaysSign = true;
          if (format[i] != '0') ++i;
          int zeros = 0;
          while (i < format.size() && format[i] == '0') {
            ++zeros;
            ++i;
          }
          // decimalPos digits stand before the point, so the exponent is what remains of the
          // scale: 1234 under "0.00E+00" has scale 4 and shows 1.23E+03.
          AppendExponent(out, number.isZero() ? 0 : number.scale - l.decimalPos, c, std::min(zeros, 10),
                         alwaysSign);
          l.scientific = false;  // only the first exponent counts
        } else {
          out += c;
          if (i < format.size() && (format[i] == '+' || format[i] == '-')) out += format[i++];
          while (i < format.size() && format[i] == '0') out += format[i++];
        }
        break;
      default:
        if (StartsPerMille(format, i - 1)) {
          out += kPerMille;
          i += kPerMille.size() - 1;
        } else {
          out += c;
        }
        break;
    }
  }
  return true;
}

}  // namespace

// An empty format means "G". Short formats are tried as a letter with precision first, and what
// does not parse that way is a custom pattern.
bool AppendNumber(std::string& out, Number value, std::string_view format) {
  const size_t before = out.size();
  char letter;
  int precision;
  bool ok;
  if (format.empty()) ok = AppendStandard(out, value, 'G', -1);
  else if (ParseStandard(format, letter, precision)) ok = AppendStandard(out, value, letter, precision);
  else ok = AppendCustom(out, value, format);
  if (!ok) out.resize(before);
  return ok;
}

}  // namespace Quillon::Formatting
