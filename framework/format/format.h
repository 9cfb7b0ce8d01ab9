#pragma once
// Text formatting of numbers, dates and durations with .NET-style format
// strings, in the invariant culture (decimal point ".", group separator ",",
// currency sign "¤", English month and day names, 24-hour "G" dates). Every
// display and log line of the system that shows a number, a date or a
// duration formats it here.
//
//   std::string text;                                 // reused: grows once
//   Formatting::AppendComposite(text, "{0:0.00} pts", {Formatting::Arg(2.5f)});   // "2.50 pts"
//   Formatting::AppendNumber(text, Formatting::Number(1234567), "#,##0");          // "1,234,567"
//   Formatting::AppendDuration(text, Formatting::Duration::FromSeconds(75), "mm\\:ss");  // "01:15"
//
// Formats:
// - Composite: literal text with numbered items "{index[,alignment][:format]}";
//   "{{" and "}}" are literal braces. A positive alignment right-aligns the
//   item in that many characters, a negative one left-aligns it.
// - Numbers, standard: a letter and an optional precision: C (currency),
//   D (integers: minimum digits), E (scientific), F (fixed), G (general),
//   N (grouped), P (percent), R (round trip), X (integers: hexadecimal).
//   Negative currency is "(¤n)", negative percent "-n %".
// - Numbers, custom: "0" (digit or zero), "#" (digit if any), "." (decimal
//   point), "," (grouping between digit places; scaling by 1000 right
//   before the point or at the end), "%" (times 100), "‰" (times 1000),
//   "E0"/"E+0"/"e-0" (exponent), "\x" and '...' or "..." (literals), and
//   up to three sections "positive;negative;zero". Halves round away from
//   zero. A value that rounds to zero is never shown with a minus sign.
// - Dates: the standard letters d D f F g G m o r s t T u U y and custom
//   patterns of d, M, y, h, H, m, s, f, F, t, z, K, ':', '/' and literals.
// - Durations: "c", "g", "G" and custom patterns of d, h, m, s, f, F with
//   every other character quoted or escaped ("mm\:ss", "hh\:mm\:ss").
//
// Floats are formatted from 7 significant digits and doubles from 15 (17
// for "R" and "G16"/"G17"), so 0.1f shows as 0.1. Infinity and NaN show as
// "Infinity", "-Infinity" and "NaN" whatever the format.
//
// Every Append* function appends to `out` and answers true; for a malformed
// format (or a letter that does not apply to the value, such as "D" for a
// float) it leaves `out` as it was and answers false. Appending allocates
// nothing once `out` has the capacity for the result.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace Quillon::Formatting {

// A number to format, with the precision its type carries.
struct Number {
  enum class Kind : uint8_t { Int32, Int64, Single, Double };
  Kind kind = Kind::Int32;
  int64_t integer = 0;
  double real = 0;

  Number() = default;
  Number(int32_t v) : kind(Kind::Int32), integer(v) {}
  Number(int64_t v) : kind(Kind::Int64), integer(v) {}
  Number(float v) : kind(Kind::Single), real(v) {}
  Number(double v) : kind(Kind::Double), real(v) {}
  bool IsInteger() const { return kind == Kind::Int32 || kind == Kind::Int64; }
};

// A span of time in ticks of 100 nanoseconds.
struct Duration {
  static constexpr int64_t TICKS_PER_SECOND = 10'000'000;
  int64_t ticks = 0;

  // Rounded to the nearest millisecond, so that float noise never shows in
  // the last digit of a clock.
  static Duration FromSeconds(double seconds);
  double TotalSeconds() const { return static_cast<double>(ticks) / TICKS_PER_SECOND; }
  friend bool operator==(const Duration&, const Duration&) = default;
};

// A point in time: ticks of 100 nanoseconds since 0001-01-01 00:00:00 of the
// proleptic Gregorian calendar, in UTC or in a local time with a known offset.
struct DateTime {
  enum class Kind : uint8_t { Unspecified, Utc, Local };
  static constexpr int64_t TICKS_PER_DAY = 864'000'000'000;
  static constexpr int64_t MAX_TICKS = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
  int64_t ticks = 0;
  Kind kind = Kind::Unspecified;
  int32_t offsetMinutes = 0;  // for Local: local time minus UTC

  static DateTime MinValue() { return {}; }
  // None when a field is out of range (month 13, 30 February, hour 24, ...).
  static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                           int second = 0, int millisecond = 0,
                                           Kind kind = Kind::Unspecified);
  static DateTime FromUnixSeconds(double seconds);  // UTC
  static DateTime UtcNow();
  static DateTime Now();  // local time of the machine
  double ToUnixSeconds() const;

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  int DayOfWeek() const;  // 0 = Sunday
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// One argument of a composite format. Strings are copied as they are (the
// item's format is ignored), booleans show as "True"/"False", none as nothing.
using Arg = std::variant<std::monostate, bool, Number, std::string_view, DateTime, Duration>;

bool AppendNumber(std::string& out, Number value, std::string_view format);
bool AppendDate(std::string& out, DateTime value, std::string_view format);
bool AppendDuration(std::string& out, Duration value, std::string_view format);
bool AppendComposite(std::string& out, std::string_view format, std::span<const Arg> args);
inline bool AppendComposite(std::string& out, std::string_view format, std::initializer_list<Arg> args) {
  return AppendComposite(out, format, std::span<const Arg>(args.begin(), args.size()));
}
// One value under a display's format: a format holding "{" is composite
// (the value is argument 0), any other is the value's own format ("0.00",
// "N0", "mm\:ss").
bool AppendValue(std::string& out, std::string_view format, const Arg& value);

// Convenience forms that make a new string; none for a malformed format.
std::optional<std::string> Format(std::string_view composite, std::initializer_list<Arg> args);
std::optional<std::string> ToString(Number value, std::string_view format);
std::optional<std::string> ToString(DateTime value, std::string_view format);
std::optional<std::string> ToString(Duration value, std::string_view format);

// Reads the general date and long time form of the invariant culture
// ("12/17/2026 18:54:06") and the month/day/year form with a 12-hour clock
// and AM/PM ("12/17/2026 6:54:06 PM"). None for anything else.
std::optional<DateTime> ParseGeneralDate(std::string_view text, DateTime::Kind kind = DateTime::Kind::Utc);

}  // namespace Quillon::Formatting
