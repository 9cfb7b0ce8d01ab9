// Durations: the standard "c", "g" and "G" forms and custom patterns, where
// every character that is not a field letter must be quoted or escaped.
#include <algorithm>

#include "framework/format/format.h"
#include "framework/format/format_internal.h"

namespace Quillon::Formatting {
namespace {

using detail::AppendPadded;
using detail::RepeatCount;

constexpr int64_t kTicksPerSecond = Duration::TICKS_PER_SECOND;
constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

// The numbers hold the magnitude and are not negative; the sign is kept apart.
struct Parts {
  bool negative;
  int64_t days, hours, minutes, seconds, fraction;  // fraction in ticks
};

Parts Split(Duration d) {
  Parts p;
  p.negative = d.ticks < 0;
  // The most negative tick count has no positive twin; one tick does not show.
  const int64_t magnitude = p.negative ? (d.ticks == INT64_MIN ? INT64_MAX : -d.ticks) : d.ticks;
  // Days are the full count, while each smaller unit is what the larger ones leave over: 90,061
  // seconds give 1 day, 1 hour, 1 minute and 1 second.
  p.days = magnitude / kTicksPerDay;
  p.hours = magnitude / kTicksPerHour % 24;
  p.minutes = magnitude / kTicksPerMinute % 60;
  p.seconds = magnitude / kTicksPerSecond % 60;
  p.fraction = magnitude % kTicksPerSecond;
  return p;
}

// The first `digits` digits of a seven-digit tick fraction; `trim` drops
// trailing zeros (and answers nothing for a zero fraction).
void AppendFraction(std::string& out, int64_t fraction, int digits, bool trim) {
  // Cuts without rounding: 1234567 to three digits is 123.
  for (int k = digits; k < 7; ++k) fraction /= 10;
  if (trim) {
    // The width shrinks with each zero dropped, so leading zeros stay: 0500000 trimmed from seven
    // digits is written as "05".
    while (digits > 0 && fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    if (digits == 0) return;
  }
  AppendPadded(out, fraction, digits);
}

// Custom patterns do not write the sign: minus five seconds and five seconds give the same text,
// and a caller who needs the difference must add it.
bool AppendCustom(std::string& out, const Parts& p, std::string_view format) {
  size_t i = 0;
  while (i < format.size()) {
    const char ch = format[i];
    const int count = RepeatCount(format, i);
    switch (ch) {
      case 'd':
        // Runs that are too long fail here, unlike in date patterns, where most are capped.
        if (count > 8) return false;
        AppendPadded(out, p.days, count);
        break;
      case 'h':
      case 'm':
      case 's':
        if (count > 2) return false;
        AppendPadded(out, ch == 'h' ? p.hours : ch == 'm' ? p.minutes : p.seconds, count);
        break;
      case 'f':
      case 'F':
        if (count > 7) return false;
        AppendFraction(out, p.fraction, count, ch == 'F');
        break;
      case '\'':
      case '"':
      case '\\':
        // The literal reader moves i past the literal, so the step at the end of the loop is
        // skipped.
        if (detail::AppendLiteral(out, format, i) == detail::Literal::Malformed) return false;
        continue;
      case '%':
        // "%h": one field letter on its own.
        if (i + 1 >= format.size() || format[i + 1] == '%') return false;
        // This is how a single field is asked for, since AppendDuration refuses "h" on its own.
        if (!AppendCustom(out, p, format.substr(i + 1, 1))) return false;
        i += 2;
        continue;
      default:
        // Separators need quoting: "hh:mm" fails at the colon, while "hh':'mm" passes.
        return false;
    }
    i += static_cast<size_t>(count);
  }
  return true;
}

void AppendStandard(std::string& out, const Parts& p, char letter) {
  if (p.negative) out += '-';
  // For 1 day, 2 hours, 3 minutes and 4 seconds, "G" gives "1:02:03:04.0000000", "g" gives
  // "1:2:03:04" and "c" gives "1.02:03:04".
  if (letter == 'G') {
    AppendPadded(out, p.days, 1);
    out += ':';
    AppendPadded(out, p.hours, 2);
  } else if (letter == 'g') {
    if (p.days > 0) {
      AppendPadded(out, p.days, 1);
      out += ':';
    }
    AppendPadded(out, p.hours, 1);
  } else {
    if (p.days > 0) {
      AppendPadded(out, p.days, 1);
      out += '.';
    }
    AppendPadded(out, p.hours, 2);
  }
  out += ':';
  AppendPadded(out, p.minutes, 2);
  out += ':';
  AppendPadded(out, p.seconds, 2);
  if (letter == 'G') {
    out += '.';
    AppendFraction(out, p.fraction, 7, false);
  } else if (p.fraction != 0) {
    out += '.';
    AppendFraction(out, p.fraction, 7, letter == 'g');
  }
}

}  // namespace

bool AppendDuration(std::string& out, Duration value, std::string_view format) {
  const Parts parts = Split(value);
  if (format.empty()) format = "c";
  if (format.size() == 1 &&
      (format[0] == 'c' || format[0] == 't' || format[0] == 'T' || format[0] == 'g' || format[0] == 'G')) {
    // The letters t and T are other names for "c".
    AppendStandard(out, parts, format[0] == 't' || format[0] == 'T' ? 'c' : format[0]);
    return true;
  }
  const size_t before = out.size();
  // Any other single character fails without being tried as a custom pattern. The output is cut
  // back because a longer pattern can fail after writing some fields.
  if (format.size() == 1 || !AppendCustom(out, parts, format)) {
    out.resize(before);
    return false;
  }
  return true;
}

std::optional<std::string> ToString(Duration value, std::string_view format) {
  std::string out;
  if (!AppendDuration(out, value, format)) return std::nullopt;
  return out;
}

}  // namespace Quillon::Formatting
