/*
 * Checks parse_rfc3339 and format_rfc3339 with tables of texts. Good texts are parsed, compared
 * field by field and printed again in normal form; bad ones must give an exact message. The last
 * test fills a Timestamp by hand to reach a formatting failure that parsed input does not show.
 */
#include <gtest/gtest.h>

#include "updater/rfc3339.h"

namespace vellomira::updater {
namespace {

TEST(Rfc3339, ParsesDateTimeAndOffset) {
  struct Case { const char* text; std::int64_t unix_seconds; std::uint32_t nanos; int offset; const char* printed; };
  // Three rows are one instant: 14:39:11 less 8 hours and 22:09:11 plus 8:30 both come to 06:39:11
  // UTC on the 16th. Offsets are signed minutes, so -08:30 is -510. Lower-case t and z are
  // accepted but printed in capitals, .25 is 250000000 ns printed without trailing zeros, and
  // +00:00 is printed as Z.
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0, 0, 0, "1970-01-01T00:00:00Z"},
      {"2026-12-16T06:39:11Z", 1797403151, 0, 0, "2026-12-16T06:39:11Z"},
      {"2026-12-16T14:39:11+08:00", 1797403151, 0, 480, "2026-12-16T14:39:11+08:00"},
      {"2026-12-15T22:09:11-08:30", 1797403151, 0, -510, "2026-12-15T22:09:11-08:30"},
      {"2024-02-29t12:00:00.25z", 1709208000, 250000000, 0, "2024-02-29T12:00:00.25Z"},
      {"2000-01-01T00:00:00.123456789+00:00", 946684800, 123456789, 0, "2000-01-01T00:00:00.123456789Z"},
  };
  for (const auto& c : cases) {
    auto t = parse_rfc3339(c.text);
    ASSERT_TRUE(t) << c.text << ": " << t.error().message;
    EXPECT_EQ(t->unix_seconds(), c.unix_seconds) << c.text;
    EXPECT_EQ(t->nanosecond, c.nanos) << c.text;
    EXPECT_EQ(t->offset_minutes, c.offset) << c.text;
    auto printed = format_rfc3339(*t);
    ASSERT_TRUE(printed);
    EXPECT_EQ(*printed, c.printed);
  }
}

TEST(Rfc3339, RejectsWhatIsNotADateTimeWithOffset) {
  struct Case { const char* text; const char* message; };
  // Offsets count characters from 0: the bare date is 10 long, so the T is missed at 10. Hour 24
  // and second 60 are refused, which leaves out leap seconds. 2023 is no leap year, and April has
  // 30 days.
  const Case cases[] = {
      {"2026-12-16", "expected 'T' at offset 10"},
      {"2026-12-16T06:39:11", "expected a UTC offset at offset 19"},
      {"2026-13-01T00:00:00Z", "month out of range"},
      {"2023-02-29T00:00:00Z", "day out of range"},
      {"2026-04-31T00:00:00Z", "day out of range"},
      {"2026-01-01T24:00:00Z", "hour out of range"},
      {"2026-01-01T00:60:00Z", "minute out of range"},
      {"2026-01-01T00:00:60Z", "second out of range"},
      {"2026-01-01T00:00:00+24:00", "offset hour out of range"},
      {"2026-01-01T00:00:00.Z", "expected fractional seconds at offset 20"},
      {"2026-01-01T00:00:00Z ", "unexpected trailing characters at offset 20"},
      {"2026/01/01T00:00:00Z", "expected '-' at offset 4"},
      {"yesterday", "expected a four-digit year at offset 0"},
  };
  for (const auto& c : cases) {
    auto t = parse_rfc3339(c.text);
    ASSERT_FALSE(t) << c.text;
    EXPECT_EQ(t.error().message, c.message) << c.text;
  }
}

TEST(Rfc3339, FormattingAnImpossibleTimestampFails) {
  Timestamp t;
  // The text form has four year digits, so 10000 cannot be written. Setting the field directly
  // goes round the parser, which reads only four.
  t.year = 10000;
  auto text = format_rfc3339(t);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message, "Failed to format date");
}

}  // namespace
}  // namespace vellomira::updater
