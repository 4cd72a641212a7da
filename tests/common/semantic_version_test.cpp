/*
 * Checks version parsing, printing and two ways of ordering, mostly through tables of texts.
 * Accepted texts must print back unchanged, and refused ones must give an exact message. The
 * ordering tests walk ascending lists and compare neighbours in both directions: the plain
 * operators leave build metadata out, while compare_including_build lets it break ties.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/semantic_version.h"

namespace vellomira {

// Readable failure messages.
void PrintTo(const SemanticVersion& version, std::ostream* out) { *out << version.to_string(); }

namespace {

// For texts that are expected to parse. A failure is recorded with the text and a default version
// is returned, so the test carries on without reading a value that is not there.
SemanticVersion v(const char* text) {
  auto result = parse_semantic_version(text);
  if (!result) ADD_FAILURE() << text << ": " << result.error().message;
  return result ? result.value() : SemanticVersion{};
}

TEST(SemanticVersion, ParsesAndPrintsNormalForm) {
  struct Case {
    const char* text;
    std::uint64_t major, minor, patch;
    std::vector<std::string> pre_release, build;
  };
  // The last case is 2^64 - 1, the largest value a 64-bit field holds; one more is refused in the
  // next test. Build identifier 007 is accepted with its zeros, while 01 as a pre-release
  // identifier is refused there.
  const Case cases[] = {
      {"31.36.0", 31, 36, 0, {}, {}},
      {"0.0.0", 0, 0, 0, {}, {}},
      {"1.2.3-beta", 1, 2, 3, {"beta"}, {}},
      {"1.2.3-beta.11.x-y", 1, 2, 3, {"beta", "11", "x-y"}, {}},
      {"1.2.3+007.build", 1, 2, 3, {}, {"007", "build"}},
      {"1.2.3-rc.1+linux.5", 1, 2, 3, {"rc", "1"}, {"linux", "5"}},
      {"1.20.3-beta.11+build.7", 1, 20, 3, {"beta", "11"}, {"build", "7"}},
      {"18446744073709551615.0.0", 18446744073709551615ULL, 0, 0, {}, {}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_semantic_version(c.text);
    // Must be an ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message;
    EXPECT_EQ(parsed->major, c.major) << c.text;
    EXPECT_EQ(parsed->minor, c.minor) << c.text;
    EXPECT_EQ(parsed->patch, c.patch) << c.text;
    EXPECT_EQ(parsed->pre_release, c.pre_release) << c.text;
    EXPECT_EQ(parsed->build, c.build) << c.text;
    // The round trip also catches a lost separator or dropped leading zeros, which comparing the
    // fields alone would not show in the printed form.
    EXPECT_EQ(parsed->to_string(), c.text);
  }
}

TEST(SemanticVersion, RejectsMalformedTextWithTheParsersMessage) {
  struct Case { const char* text; const char* message; };
  // The message depends on where parsing stops: "1.2" ends where a dot is due, whereas "1.2.x" has
  // its dot and fails on the x.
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
      {"31", "unexpected end of input after major version number, expected '.'"},
      {"31.36.0.0", "unexpected character '.' after the version"},
      {"31.036.0", "invalid leading zero in minor version number"},
      {"31..0", "unexpected character '.' while parsing minor version number"},
      {" 1.0.0", "unexpected character ' ' while parsing major version number"},
      {"99999999999999999999.0.0", "value of major version number exceeds u64::MAX"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_semantic_version(c.text);
    ASSERT_FALSE(parsed) << '"' << c.text << '"';
    EXPECT_EQ(parsed.error().message, c.message) << '"' << c.text << '"';
  }
}

TEST(SemanticVersion, PrecedenceFollowsSemverAndIgnoresBuildMetadata) {
  // Each is lower than the next (the example chain of semver.org, plus numeric fields).
  const std::vector<const char*> ascending = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                                              "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0",
                                              "1.0.1", "1.2.0", "1.10.0", "2.0.0", "31.35.0", "31.36.0"};
  // The bound stops at the last neighbouring pair, so 14 versions give 13 comparisons. Compared as
  // text, beta.11 would sort before beta.2 and 1.10.0 before 1.2.0, so these pairs show that
  // numeric parts are compared as numbers.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(v(ascending[i]), v(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(v(ascending[i + 1]), v(ascending[i]));
  }
  // Equality ignores build metadata as well, so two versions can be equal here and still print
  // differently.
  EXPECT_EQ(v("1.0.0+a"), v("1.0.0+b"));
  EXPECT_EQ(v("1.0.0+1"), v("1.0.0"));
}

// Build metadata counts only once all else is equal: 1.0.0+a is still below 1.0.1. No build sorts
// below any build, numbers go by value (2 before 10), a longer list follows its own prefix (10
// before 10.1), and numbers come before letters (10.1 before a).
TEST(SemanticVersion, OrderingIncludingBuildWeighsBuildMetadata) {
  // Each version is strictly greater than the one before it.
  const char* ascending[] = {
      "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11",
      "1.0.0-rc.1", "1.0.0", "1.0.0+1", "1.0.0+2", "1.0.0+10", "1.0.0+10.1", "1.0.0+a", "1.0.1", "1.1.0",
      "2.0.0", "31.36.0-beta", "31.36.0", "31.36.0+1", "31.36.0+2", "31.37.0"};
  for (std::size_t i = 1; i < std::size(ascending); ++i) {
    const SemanticVersion lower = v(ascending[i - 1]), higher = v(ascending[i]);
    EXPECT_EQ(compare_including_build(lower, higher), std::strong_ordering::less)
        << ascending[i - 1] << " < " << ascending[i];
    // The swapped call guards against a comparison that answers "less" whichever way round it is
    // asked.
    EXPECT_EQ(compare_including_build(higher, lower), std::strong_ordering::greater)
        << ascending[i] << " > " << ascending[i - 1];
  }
  EXPECT_EQ(compare_including_build(v("1.2.3+5"), v("1.2.3+5")), std::strong_ordering::equal);
  EXPECT_NE(compare_including_build(v("1.2.3+5"), v("1.2.3+6")), std::strong_ordering::equal);
  // Leading zeros in build metadata compare by value, the extra zeros last.
  EXPECT_EQ(compare_including_build(v("1.0.0+007"), v("1.0.0+8")), std::strong_ordering::less);
  // Both are worth 7, so the zeros alone decide and the shorter form comes first.
  EXPECT_EQ(compare_including_build(v("1.0.0+7"), v("1.0.0+007")), std::strong_ordering::less);
}

}  // namespace
}  // namespace vellomira
