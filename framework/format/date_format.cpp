// Dates: the calendar arithmetic of DateTime, the invariant culture's
// standard and custom date formats, and the reader of the general form.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>

#include "framework/format/format.h"
#include "framework/format/format_internal.h"

namespace Quillon::Formatting {
namespace {

using detail::AppendPadded;
using detail::RepeatCount;

constexpr int64_t kTicksPerMillisecond = 10'000;
constexpr int64_t kTicksPerSecond = Duration::TICKS_PER_SECOND;
constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01

constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// By this rule 2000 and 2024 are leap years and 1900 is not.
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 0001-01-01 to the given date.
int64_t DaysFromCivil(int year, int month, int day) {
  // Counts the full years before the date, adding a leap day for each fourth year, less the
  // centuries, plus each 400th year. 0001-01-01 gives 0; for 1970-01-01 the sum is 718685 + 492 -
  // 19 + 4 = 719162, which matches kUnixEpochTicks.
  const int64_t y = year - 1;
  int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  return days + day - 1;
}

struct Civil {
  int year, month, day;
};

// The inverse of DaysFromCivil. Day 146096, the last of the first cycle, shows why both
// corrections exist: 146096 / 36524 is 4 and is held at 3, then 24 leap cycles leave 1460 days,
// and 1460 / 365 is again 4 and held at 3. The remaining 365 days lead to 31 December of year 400.
Civil CivilFromDays(int64_t days) {
  // 400-year cycles of 146097 days, then centuries, 4-year cycles and years.
  const int64_t cycles400 = days / 146097;
  days %= 146097;
  int64_t centuries = days / 36524;
  if (centuries == 4) centuries = 3;  // the last day of a 400-year cycle
  days -= centuries * 36524;
  const int64_t cycles4 = days / 1461;
  days %= 1461;
  int64_t years = days / 365;
  if (years == 4) years = 3;  // the last day of a leap cycle
  days -= years * 365;
  Civil c;
  c.year = static_cast<int>(cycles400 * 400 + centuries * 100 + cycles4 * 4 + years + 1);
  // From here days is the zero-based day of the year, reduced month by month. An index of 59 ends
  // as 1 March in a common year and as 29 February in a leap year.
  c.month = 1;
  while (days >= DaysInMonth(c.year, c.month)) days -= DaysInMonth(c.year, c.month++);
  c.day = static_cast<int>(days) + 1;
  return c;
}

Civil CivilOf(const DateTime& t) { return CivilFromDays(t.ticks / DateTime::TICKS_PER_DAY); }

void AppendOffset(std::string& out, int offsetMinutes, int count) {
  out += offsetMinutes < 0 ? '-' : '+';
  // The sign is written first, so hours and minutes can both come from the magnitude: -330 gives
  // "-5" for a count of 1, "-05" for 2 and "-05:30" for 3.
  const int magnitude = std::abs(offsetMinutes);
  if (count == 1) {
    AppendPadded(out, magnitude / 60, 1);
  } else {
    AppendPadded(out, magnitude / 60, 2);
    if (count >= 3) {
      out += ':';
      AppendPadded(out, magnitude % 60, 2);
    }
  }
}

bool AppendCustomDate(std::string& out, const DateTime& t, std::string_view format) {
  const Civil c = CivilOf(t);
  const int64_t timeOfDay = t.ticks % DateTime::TICKS_PER_DAY;
  const int hour = static_cast<int>(timeOfDay / kTicksPerHour);
  size_t i = 0;
  while (i < format.size()) {
    const char ch = format[i];
    // The count is also how far the loop moves on at its end. Cases that use up a single character
    // set it back to 1, so that repeated ones are handled one at a time.
    int count = RepeatCount(format, i);
    switch (ch) {
      case 'g':
        out += "A.D.";
        break;
      case 'h':
        // The 12-hour clock has no zero: hours 0 and 12 both show as 12, and 13 shows as 1.
        AppendPadded(out, hour % 12 == 0 ? 12 : hour % 12, std::min(count, 2));
        break;
      case 'H':
        AppendPadded(out, hour, std::min(count, 2));
        break;
      case 'm':
        AppendPadded(out, timeOfDay / kTicksPerMinute % 60, std::min(count, 2));
        break;
      case 's':
        AppendPadded(out, timeOfDay / kTicksPerSecond % 60, std::min(count, 2));
        break;
      case 'f':
      case 'F': {
        if (count > 7) return false;
        // The fraction of a second has seven digits in ticks. Dividing keeps the leading ones and
        // cuts rather than rounds: 1234567 with "fff" becomes 123.
        int64_t fraction = t.ticks % kTicksPerSecond;
        for (int k = count; k < 7; ++k) fraction /= 10;
        if (ch == 'f') {
          AppendPadded(out, fraction, count);
        } else {
          // Each trailing zero dropped also lowers the padded width, so leading zeros survive:
          // 0500000 with "FFF" is first 050, then 5 in two digits, written as "05".
          int digits = count;
          while (digits > 0 && fraction % 10 == 0) {
            fraction /= 10;
            --digits;
          }
          if (digits > 0) AppendPadded(out, fraction, digits);
          else if (!out.empty() && out.back() == '.') out.pop_back();  // "ss.FFF" of a whole second
        }
        break;
      }
      case 't':
        if (count == 1) out += hour < 12 ? 'A' : 'P';
        else out += hour < 12 ? "AM" : "PM";
        break;
      case 'd':
        if (count <= 2) AppendPadded(out, c.day, count);
        else if (count == 3) out.append(kDayNames[t.DayOfWeek()], 3);
        else out += kDayNames[t.DayOfWeek()];
        break;
      case 'M':
        if (count <= 2) AppendPadded(out, c.month, count);
        else if (count == 3) out.append(kMonthNames[c.month - 1], 3);
        else out += kMonthNames[c.month - 1];
        break;
      case 'y':
        // One or two letters show the year within its century, so 2005 gives "5" or "05"; longer
        // runs show the whole year, padded to the count.
        if (count <= 2) AppendPadded(out, c.year % 100, count);
        else AppendPadded(out, c.year, count);
        break;
      case 'z':
        // Any kind other than Local is written with a zero offset.
        AppendOffset(out, t.kind == DateTime::Kind::Local ? t.offsetMinutes : 0, std::min(count, 3));
        break;
      case 'K':
        count = 1;
        // A value that is neither Utc nor Local writes nothing here.
        if (t.kind == DateTime::Kind::Utc) out += 'Z';
        else if (t.kind == DateTime::Kind::Local) AppendOffset(out, t.offsetMinutes, 3);
        break;
      case ':':
      case '/':
        count = 1;
        out += ch;
        break;
      case '\'':
      case '"':
      case '\\':
        // The literal reader moves i itself, so the step at the end of the loop must be skipped.
        if (detail::AppendLiteral(out, format, i) == detail::Literal::Malformed) return false;
        continue;
      case '%':
        // "%d": one custom letter on its own.
        if (i + 1 >= format.size() || format[i + 1] == '%') return false;
        // The recursion goes straight to the custom letters. "%d" thus writes the day number,
        // where "d" alone given to AppendDate selects the standard short date.
        if (!AppendCustomDate(out, t, format.substr(i + 1, 1))) return false;
        i += 2;
        continue;
      default:
        count = 1;
        out += ch;
        break;
    }
    i += static_cast<size_t>(count);
  }
  return true;
}

// The invariant culture's pattern for a standard date letter.
std::string_view StandardDatePattern(char letter) {
  // Quoted parts, among them GMT and the Z of "u", are fixed text written whatever the value's
  // kind. An empty pattern tells AppendDate that the letter is unknown.
  switch (letter) {
    case 'd':
      return "MM/dd/yyyy";
    case 'D':
      return "dddd, dd MMMM yyyy";
    case 'f':
      return "dddd, dd MMMM yyyy HH:mm";
    case 'F':
    case 'U':
      return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g':
      return "MM/dd/yyyy HH:mm";
    case 'G':
      return "MM/dd/yyyy HH:mm:ss";
    case 'm':
    case 'M':
      return "MMMM dd";
    case 'o':
    case 'O':
      return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
    case 'r':
    case 'R':
      return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
    case 's':
      return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't':
      return "HH:mm";
    case 'T':
      return "HH:mm:ss";
    case 'u':
      return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    case 'y':
    case 'Y':
      return "yyyy MMMM";
    default:
      return {};
  }
}

// Reads 1 to `maxDigits` digits at `at`.
bool ReadNumber(std::string_view text, size_t& at, int maxDigits, int& value) {
  // Fails when there is no digit at all. The digit limit, 2 or 4 in the calls below, also keeps
  // the value within an int; further digits are left for the next check to refuse.
  const size_t start = at;
  value = 0;
  while (at < text.size() && at - start < static_cast<size_t>(maxDigits) &&
         std::isdigit(static_cast<unsigned char>(text[at])))
    value = value * 10 + (text[at++] - '0');
  return at > start;
}

bool Expect(std::string_view text, size_t& at, char c) {
  // The position moves only on a match.
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

}  // namespace

// --- DateTime ------------------------------------------------------------------

Duration Duration::FromSeconds(double seconds) {
  // Infinities and NaN give a default Duration, because they cannot be converted to an integer.
  if (!std::isfinite(seconds)) return {};
  // Seconds are rounded to whole milliseconds: 0.0016 becomes 2 milliseconds, or 20,000 ticks.
  const double milliseconds = std::round(seconds * 1000.0);
  // In ticks the limit is 9.2e18, just under the largest int64_t, so neither the cast nor the
  // multiplication can overflow.
  constexpr double kLimit = 9.2e14;  // well inside the tick range
  return {static_cast<int64_t>(std::clamp(milliseconds, -kLimit, kLimit)) * kTicksPerMillisecond};
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond, Kind kind) {
  // The month must be checked before DaysInMonth uses it as an array index. 29 February passes for
  // 2024 and is refused for 2023.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return std::nullopt;
  DateTime t;
  t.ticks = DaysFromCivil(year, month, day) * TICKS_PER_DAY + hour * kTicksPerHour +
            minute * kTicksPerMinute + second * kTicksPerSecond + millisecond * kTicksPerMillisecond;
  // The kind is only recorded; the ticks stay the date and time as given, without any shift.
  t.kind = kind;
  return t;
}

DateTime DateTime::FromUnixSeconds(double seconds) {
  DateTime t;
  // Tick counts of present-day dates exceed what a double holds exactly. Neighbouring doubles
  // there are 128 ticks apart, so the result is good to about 13 microseconds.
  const double ticks = std::round(seconds * static_cast<double>(kTicksPerSecond)) + kUnixEpochTicks;
  // Times outside the supported range are held at its first or last tick.
  t.ticks = static_cast<int64_t>(std::clamp(ticks, 0.0, static_cast<double>(MAX_TICKS)));
  t.kind = Kind::Utc;
  return t;
}

DateTime DateTime::UtcNow() {
  using namespace std::chrono;
  const auto since = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  DateTime t;
  // One microsecond is ten ticks, so the last digit of the tick count is zero.
  t.ticks = kUnixEpochTicks + since * 10;
  t.kind = Kind::Utc;
  return t;
}

DateTime DateTime::Now() {
  DateTime t = UtcNow();
  // The seconds must be taken while the ticks still hold UTC, because localtime_r expects them so
  // and the offset is added further down.
  const std::time_t seconds = static_cast<std::time_t>((t.ticks - kUnixEpochTicks) / kTicksPerSecond);
  std::tm local{};
  localtime_r(&seconds, &local);
  t.offsetMinutes = static_cast<int32_t>(local.tm_gmtoff / 60);
  // A Local value holds wall-clock ticks together with its offset, which ToUnixSeconds needs to
  // get back to UTC.
  t.ticks += static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
  t.kind = Kind::Local;
  return t;
}

double DateTime::ToUnixSeconds() const {
  // Only Local values are shifted: 14:00 with an offset of 120 minutes counts as 12:00 UTC. Other
  // kinds are taken as UTC already.
  const int64_t utc = kind == Kind::Local ? ticks - int64_t{offsetMinutes} * kTicksPerMinute : ticks;
  return static_cast<double>(utc - kUnixEpochTicks) / kTicksPerSecond;
}

int DateTime::Year() const { return CivilOf(*this).year; }
int DateTime::Month() const { return CivilOf(*this).month; }
int DateTime::Day() const { return CivilOf(*this).day; }
int DateTime::Hour() const { return static_cast<int>(ticks % TICKS_PER_DAY / kTicksPerHour); }
// No remainder by day is needed here, since a day is a whole number of hours; the same holds for
// seconds and milliseconds.
int DateTime::Minute() const { return static_cast<int>(ticks / kTicksPerMinute % 60); }
int DateTime::Second() const { return static_cast<int>(ticks / kTicksPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(ticks / kTicksPerMillisecond % 1000); }
// Day 0, 0001-01-01, is a Monday, hence the added 1 with Sunday as 0. For 1970-01-01, 719163 % 7
// is 4, a Thursday.
int DateTime::DayOfWeek() const { return static_cast<int>((ticks / TICKS_PER_DAY + 1) % 7); }

// --- Formatting and reading --------------------------------------------------------

bool AppendDate(std::string& out, DateTime value, std::string_view format) {
  const size_t before = out.size();
  // An empty format means "G", and a single character is looked up as a standard letter, never as
  // a custom one. An unknown letter fails before anything is written.
  if (format.empty()) format = "G";
  if (format.size() == 1) {
    const std::string_view pattern = StandardDatePattern(format[0]);
    if (pattern.empty()) return false;
    format = pattern;
  }
  // A custom pattern can fail halfway, so the part already written is cut off again.
  if (!AppendCustomDate(out, value, format)) {
    out.resize(before);
    return false;
  }
  return true;
}

std::optional<DateTime> ParseGeneralDate(std::string_view text, DateTime::Kind kind) {
  size_t at = 0;
  int month, day, year, hour, minute, second;
  // The month comes first, as in the "G" pattern, so text written with "G" reads back, to the
  // second. Months, days and times may have one digit.
  if (!ReadNumber(text, at, 2, month) || !Expect(text, at, '/') || !ReadNumber(text, at, 2, day) ||
      !Expect(text, at, '/'))
    return std::nullopt;
  const size_t yearStart = at;
  // Exactly four digits are required, so a year written as "24" is refused instead of being read
  // as the year 24.
  if (!ReadNumber(text, at, 4, year) || at - yearStart != 4 || !Expect(text, at, ' ')) return std::nullopt;
  if (!ReadNumber(text, at, 2, hour) || !Expect(text, at, ':') || !ReadNumber(text, at, 2, minute) ||
      !Expect(text, at, ':') || !ReadNumber(text, at, 2, second))
    return std::nullopt;
  if (at < text.size()) {
    // The 12-hour form: " AM" or " PM".
    if (text.size() - at != 3 || text[at] != ' ') return std::nullopt;
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at + 1])));
    const char secondLetter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at + 2])));
    if ((first != 'A' && first != 'P') || secondLetter != 'M' || hour < 1 || hour > 12) return std::nullopt;
    // 12 AM becomes hour 0 and 12 PM becomes 12, while 3 PM becomes 15.
    hour %= 12;
    if (first == 'P') hour += 12;
  }
  // The reader checks only the shape of the text; FromParts refuses values such as hour 25 or 30
  // February.
  return DateTime::FromParts(year, month, day, hour, minute, second, 0, kind);
}

std::optional<std::string> ToString(DateTime value, std::string_view format) {
  std::string out;
  if (!AppendDate(out, value, format)) return std::nullopt;
  return out;
}

}  // namespace Quillon::Formatting
