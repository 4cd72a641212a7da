/*
 * Checks SemVer parsing, printing and ordering. Good texts must come back unchanged from
 * to_string, bad ones must name the part that failed, and a sorted list pins the comparison
 * operators. The ordering goes beyond the semver standard, because build metadata also takes part
 * in comparison and equality.
 */
#include <gtest/gtest.h>

#include "vellomira/updater/semver.hpp"

namespace vellomira::updater {
namespace {

TEST(SemVer, ParsesAndPrintsNormalForm) {
  struct Case { const char* text; std::uint64_t major, minor, patch; const char* printed; };
  // Build metadata may keep leading zeros, as in 007, and an identifier may contain a hyphen, as
  // in x-y. The last row is the largest 64-bit unsigned value, which must still fit.
  const Case cases[] = {
      {"31.36.0", 31, 36, 0, "31.36.0"},
      {"0.0.0", 0, 0, 0, "0.0.0"},
      {"1.2.3-beta", 1, 2, 3, "1.2.3-beta"},
      {"1.2.3-beta.11.x-y", 1, 2, 3, "1.2.3-beta.11.x-y"},
      {"1.2.3+007.build", 1, 2, 3, "1.2.3+007.build"},
      {"1.2.3-rc.1+linux.5", 1, 2, 3, "1.2.3-rc.1+linux.5"},
      {"18446744073709551615.0.0", 18446744073709551615ULL, 0, 0, "18446744073709551615.0.0"},
  };
  for (const auto& c : cases) {
    auto v = SemVer::parse(c.text);
    ASSERT_TRUE(v) << c.text << ": " << v.error().message;
    EXPECT_EQ(v->major, c.major) << c.text;
    EXPECT_EQ(v->minor, c.minor) << c.text;
    EXPECT_EQ(v->patch, c.patch) << c.text;
    EXPECT_EQ(v->to_string(), c.printed);
  }
}

TEST(SemVer, RejectsMalformedText) {
  struct Case { const char* text; const char* message; };
  // The last row is one more than the largest 64-bit value, so it must be reported as too large
  // instead of wrapping to 0. A leading zero is refused in a numeric pre-release identifier,
  // unlike in build metadata.
  const Case cases[] = {
      {"", "empty string, expected a semver version"},
      {"1.2", "unexpected end of input after minor version number, expected '.'"},
      {"1.2.x", "unexpected character 'x' while parsing patch version number"},
      {"01.2.3", "invalid leading zero in major version number"},
      {"1.2.3-01", "invalid leading zero in pre-release identifier"},
      {"1.2.3-", "empty identifier segment in pre-release identifier"},
      {"1.2.3-a..b", "empty identifier segment in pre-release identifier"},
      {"1.2.3+", "empty identifier segment in build metadata"},
      {"1.2.3 ", "unexpected character ' ' after the version"},
      {"v1.2.3", "unexpected character 'v' while parsing major version number"},
      {"18446744073709551616.0.0", "value of major version number exceeds u64::MAX"},
  };
  for (const auto& c : cases) {
    auto v = SemVer::parse(c.text);
    ASSERT_FALSE(v) << c.text;
    EXPECT_EQ(v.error().message, c.message) << c.text;
    // Callers can tell version faults by kind, whatever the message says.
    EXPECT_EQ(v.error().kind, ErrorKind::Version);
  }
}

TEST(SemVer, OrdersByPrecedenceThenBuildMetadata) {
  // Each version is strictly greater than the one before it.
  const char* ascending[] = {
      "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11",
      "1.0.0-rc.1", "1.0.0", "1.0.0+1", "1.0.0+2", "1.0.0+10", "1.0.0+10.1", "1.0.0+a", "1.0.1", "1.1.0",
      "2.0.0", "31.36.0-beta", "31.36.0", "31.36.0+1", "31.36.0+2", "31.37.0"};
  // Starts at 1 because each round compares an entry with its neighbour below. Numeric identifiers
  // go by value, so beta.2 is below beta.11, and they rank below words, so alpha.1 is below
  // alpha.beta. A pre-release is below its release, and metadata raises a version: 1.0.0, then +1,
  // +2, +10, +10.1, +a.
  for (std::size_t i = 1; i < std::size(ascending); ++i) {
    auto lower = SemVer::parse(ascending[i - 1]);
    auto higher = SemVer::parse(ascending[i]);
    ASSERT_TRUE(lower && higher);
    EXPECT_LT(*lower, *higher) << ascending[i - 1] << " < " << ascending[i];
    EXPECT_GT(*higher, *lower) << ascending[i] << " > " << ascending[i - 1];
  }
  EXPECT_EQ(*SemVer::parse("1.2.3+5"), *SemVer::parse("1.2.3+5"));
  // Versions that differ only in metadata are not equal, which agrees with the ordering above.
  EXPECT_NE(*SemVer::parse("1.2.3+5"), *SemVer::parse("1.2.3+6"));
}

}  // namespace
}  // namespace vellomira::updater
