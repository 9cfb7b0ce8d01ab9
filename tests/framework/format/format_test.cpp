/*
 * Pins down the exact text that numbers, durations and dates turn into, and which formats are
 * refused. Number cases run as tables through Show, while the duration and date tests compare the
 * optional result itself, where nullopt means refused. Format returns a new string; the Append
 * functions add to a string the caller owns and return a success flag. Dates are also built from
 * Unix seconds and read back from general date text.
 */
#include "framework/format/format.h"

#include <limits>

#include <gtest/gtest.h>

namespace Quillon::Formatting {
namespace {

// The C++ type of the literal is part of the case: -1 prints as eight hex digits where int64_t{-1}
// prints as sixteen.
struct NumberCase {
  Number value;
  const char* format;
  const char* expected;
};

// Gives a refusal a visible text, so that it can't be confused with the empty string that "#"
// yields for zero.
std::string Show(Number value, std::string_view format) {
  std::optional<std::string> text = ToString(value, format);
  return text ? *text : "<error>";
}

TEST(NumberFormat, CustomPatterns) {
  const NumberCase cases[] = {
      {1234.5678, "0.00", "1234.57"},
      {1234.5678, "#,##0", "1,235"},
      {1234567, "#,#", "1,234,567"},
      {1234567, "#,,", "1"},
      {1234567.0, "#,##0,.0", "1,234.6"},
      {12, "0,000", "0,012"},
      {0.456, "#.##", ".46"},
      {12.5, ".00", "12.50"},
      {1.0, "0.##", "1"},
      {0.5, "#", "1"},
      {0.4, "#", ""},
      {0, "#", ""},
      {0, "0.0", "0.0"},
      {-1.5, "0", "-2"},
      {2.5f, "0", "3"},
      {12, "00000", "00012"},
      {0.25, "0%", "25%"},
      {0.125, "0.0%", "12.5%"},
      {0.0125, "0\xE2\x80\xB0", "13\xE2\x80\xB0"},
      {1234, "0.00E+00", "1.23E+03"},
      {0.00123, "0.0e0", "1.2e-3"},
      {1234, "0.0E-0", "1.2E3"},
      {5, "0;(0);zero", "5"},
      {-5, "0;(0);zero", "(5)"},
      {0, "0;(0);zero", "zero"},
      {-0.001, "0.00", "0.00"},         // rounds to zero: no minus sign
      {-0.001, "0.00;(0.00)", "0.00"},  // and the first section
      {-0.001, "0.0;-0.0;nil", "nil"},  // or the zero section
      {-5, "0;;zero", "-5"},            // an empty negative section is the first
      {42, "\\#0 'pts'", "#42 pts"},
      {42, "\"[\"0\"]\"", "[42]"},
      {0.1f, "0.000000000", "0.100000000"},  // a float keeps 7 digits
      {0.1, "0.0000000000000000", "0.1000000000000000"},
      {std::numeric_limits<int32_t>::min(), "#,##0", "-2,147,483,648"},
      {std::numeric_limits<int64_t>::min(), "0", "-9223372036854775808"},
      {std::numeric_limits<double>::infinity(), "0.00", "Infinity"},
      {-std::numeric_limits<float>::infinity(), "N2", "-Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "0", "NaN"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(Show(c.value, c.format), c.expected) << c.format;
}

// The number after a letter sets decimals for N, F, E, C and P, minimum digits for D and X, and
// significant digits for G. Without one, N uses two decimals and e six. G turns to an exponent
// when the whole part needs more digits than the type keeps, or below 0.0001.
TEST(NumberFormat, StandardLetters) {
  const NumberCase cases[] = {
      {1234567.891, "N0", "1,234,568"},
      {1234.5, "N", "1,234.50"},
      {-1234.5, "N1", "-1,234.5"},
      {1234.5, "C2",
       "\xC2\xA4"
       "1,234.50"},
      {-1234.5, "C0",
       "(\xC2\xA4"
       "1,235)"},
      {0.5, "P0", "50 %"},
      {-0.1234, "P1", "-12.3 %"},
      {2.5, "F0", "3"},
      {2.345f, "F2", "2.35"},
      {-0.004, "F2", "0.00"},
      {1234.5678, "E2", "1.23E+003"},
      {-0.00012, "e", "-1.200000e-004"},
      {42, "D5", "00042"},
      {-42, "D", "-42"},
      {255, "X", "FF"},
      {255, "x4", "00ff"},
      {-1, "X", "FFFFFFFF"},
      {int64_t{-1}, "X", "FFFFFFFFFFFFFFFF"},
      {1234.5, "G", "1234.5"},
      {0.0001, "G", "0.0001"},
      {0.00001, "G", "1E-05"},
      {1e20, "G", "1E+20"},
      {123456789012345.0, "G", "123456789012345"},
      {1e15, "G", "1E+15"},
      {12345678.0f, "G", "1.234568E+07"},
      {12345, "G3", "1.23E+04"},
      {0.1, "R", "0.1"},
      {0.1f, "R", "0.1"},
      {1.0 / 3.0, "R", "0.3333333333333333"},
      {7, "", "7"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(Show(c.value, c.format), c.expected) << c.format;
}

TEST(NumberFormat, LettersThatDoNotApplyAreErrorsAndLeaveTheTextAlone) {
  // Starts non-empty so that a partial write before the refusal would show. D and X are refused
  // for floating-point values, Z for an integer.
  std::string out = "kept";
  EXPECT_FALSE(AppendNumber(out, 1.5, "D2"));
  EXPECT_FALSE(AppendNumber(out, 1.5f, "X"));
  EXPECT_FALSE(AppendNumber(out, 3, "Z"));
  EXPECT_EQ(out, "kept");
}

TEST(CompositeFormat, ItemsAlignmentAndBraces) {
  EXPECT_EQ(Format("{0:0.00}", {2.5f}), "2.50");
  EXPECT_EQ(Format("{0} of {1:N0}", {3, 12000}), "3 of 12,000");
  EXPECT_EQ(Format("[{0,5}|{0,-5}]", {42}), "[   42|42   ]");
  EXPECT_EQ(Format("{{{0}}}", {1}), "{1}");
  EXPECT_EQ(Format("{0:0}}}x", {1}), "1}x");  // a doubled brace inside the item's format
  EXPECT_EQ(Format("{0} {1} {2}", {true, std::string_view("go"), Arg{}}), "True go ");
  EXPECT_EQ(Format("{0:mm\\:ss}", {Duration::FromSeconds(75)}), "01:15");
  // Only argument 0 is supplied, so "{1}" fails on its index; the rest fail on unbalanced braces,
  // a missing width, a non-numeric index or a letter no number format has.
  for (const char* bad : {"{", "}", "{1}", "{x}", "{0", "{0,}", "{0:0.00", "{0:Q}"})
    EXPECT_EQ(Format(bad, {1.5}), std::nullopt) << bad;
}

TEST(CompositeFormat, ValueFormatsAreCompositeOnlyWithABrace) {
  std::string out;
  ASSERT_TRUE(AppendValue(out, "0.0", Number(2.25f)));
  ASSERT_TRUE(AppendValue(out, " {0:0.0}", Number(2.25f)));
  // Without a brace the whole string is one duration pattern, so the space needs its escape; 3725
  // seconds is 1 h 2 min 5 s.
  ASSERT_TRUE(AppendValue(out, "\\ hh\\:mm\\:ss", Duration::FromSeconds(3725)));
  EXPECT_FALSE(AppendValue(out, " hh\\:mm", Duration::FromSeconds(1)));  // a bare space is no duration field
  EXPECT_EQ(out, "2.3 2.3 01:02:05");
}

TEST(CompositeFormat, AppendingToAGrownBufferKeepsItsStorage) {
  std::string out;
  out.reserve(64);
  // Read after the reserve, which may itself move the buffer. The longest result is 17 characters,
  // so an unchanged pointer shows that the appends work in the caller's storage.
  const char* storage = out.data();
  for (int i = 0; i < 100; ++i) {
    out.clear();
    ASSERT_TRUE(AppendComposite(out, "{0:#,##0.00} / {1:P0}", {i * 1234.5, 0.25}));
  }
  EXPECT_EQ(out, "122,215.50 / 25 %");
  EXPECT_EQ(out.data(), storage);
}

TEST(DurationFormat, CustomAndStandardForms) {
  const Duration d = Duration::FromSeconds(93784.5);  // 1 day 2:03:04.5
  EXPECT_EQ(ToString(d, "mm\\:ss"), "03:04");
  EXPECT_EQ(ToString(d, "hh\\:mm\\:ss"), "02:03:04");
  EXPECT_EQ(ToString(d, "d\\.hh\\:mm\\:ss\\.ff"), "1.02:03:04.50");
  EXPECT_EQ(ToString(d, "%m"), "3");
  EXPECT_EQ(ToString(d, "s\\.FFF"), "4.5");
  EXPECT_EQ(ToString(d, "'left: 'm' min'"), "left: 3 min");
  EXPECT_EQ(ToString(d, "c"), "1.02:03:04.5000000");
  EXPECT_EQ(ToString(d, "g"), "1:2:03:04.5");
  EXPECT_EQ(ToString(Duration::FromSeconds(-61), "G"), "-0:00:01:01.0000000");
  EXPECT_EQ(ToString(Duration::FromSeconds(9.9999f), "mm\\:ss"), "00:10");  // to the millisecond
  // Refused in turn for an unescaped colon, too many h's, a lone letter read as a standard form,
  // more than seven fraction digits, an open quote and a backslash with nothing after it.
  for (const char* bad : {"mm:ss", "hhh", "h", "ffffffff", "'open", "ss\\"})
    EXPECT_EQ(ToString(d, bad), std::nullopt) << bad;
}

TEST(DateFormat, InvariantPatterns) {
  const DateTime t = *DateTime::FromParts(2026, 12, 17, 18, 54, 6, 250, DateTime::Kind::Utc);
  EXPECT_EQ(ToString(t, "G"), "12/17/2026 18:54:06");
  EXPECT_EQ(ToString(t, "d"), "12/17/2026");
  EXPECT_EQ(ToString(t, "D"), "Thursday, 17 December 2026");
  EXPECT_EQ(ToString(t, "o"), "2026-12-17T18:54:06.2500000Z");
  EXPECT_EQ(ToString(t, "R"), "Thu, 17 Dec 2026 18:54:06 GMT");
  EXPECT_EQ(ToString(t, "H:m:s:fff"), "18:54:6:250");
  EXPECT_EQ(ToString(t, "h:mm tt"), "6:54 PM");
  EXPECT_EQ(ToString(t, "yy-M-d ddd MMM"), "26-12-17 Thu Dec");
  EXPECT_EQ(ToString(t, "ss.FFF"), "06.25");
  // F drops trailing zeros, and with no fraction left the dot before it goes too.
  EXPECT_EQ(ToString(*DateTime::FromParts(2024, 2, 29, 0, 0, 0), "yyyy/MM/dd ss.FFF"), "2024/02/29 00");
  EXPECT_EQ(ToString(DateTime::MinValue(), "G"), "01/01/0001 00:00:00");
  EXPECT_EQ(ToString(t, "Q"), std::nullopt);
  EXPECT_EQ(DateTime::FromParts(2025, 2, 29), std::nullopt);
}

TEST(DateFormat, UnixSecondsAndCalendarAgree) {
  const DateTime t = DateTime::FromUnixSeconds(1'798'138'446);  // 2026-12-24 18:54:06 UTC
  EXPECT_EQ(ToString(t, "s"), "2026-12-24T18:54:06");
  EXPECT_EQ(t.DayOfWeek(), 4);
  EXPECT_DOUBLE_EQ(t.ToUnixSeconds(), 1'798'138'446);
  const DateTime leapDay = *DateTime::FromParts(2000, 2, 29, 12);
  EXPECT_EQ(leapDay.Year(), 2000);
  EXPECT_EQ(leapDay.Month(), 2);
  EXPECT_EQ(leapDay.Day(), 29);
  EXPECT_EQ(ToString(*DateTime::FromParts(9999, 12, 31, 23, 59, 59), "G"), "12/31/9999 23:59:59");
}

TEST(DateFormat, GeneralFormsReadBack) {
  const DateTime expected = *DateTime::FromParts(2026, 12, 17, 18, 54, 6, 0, DateTime::Kind::Utc);
  EXPECT_EQ(ParseGeneralDate("12/17/2026 18:54:06"), expected);
  EXPECT_EQ(ParseGeneralDate("12/17/2026 6:54:06 PM"), expected);
  EXPECT_EQ(ParseGeneralDate("12/17/2026 6:54:06 pm"), expected);
  // 12 AM is hour 0, so the marker changes the hour as written.
  EXPECT_EQ(ParseGeneralDate("1/2/2026 12:00:00 AM"),
            *DateTime::FromParts(2026, 1, 2, 0, 0, 0, 0, DateTime::Kind::Utc));
  for (const char* bad :
       {"", "garbage", "13/17/2026 18:54:06", "12/17/2026 24:00:00", "12/17/26 18:54:06",
        "12/17/2026 13:00:00 PM", "12/17/2026 18:54:06 XM", "12/17/2026 18:54:06 ", "02/30/2026 10:00:00"})
    EXPECT_EQ(ParseGeneralDate(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace Quillon::Formatting
