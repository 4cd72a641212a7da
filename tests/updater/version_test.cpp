/*
 * Checks that parse_version passes on the semantic version parser's message under
 * ErrorKind::Version, and that is_newer takes account of build metadata, which ordinary semantic
 * version precedence ignores.
 */
#include <gtest/gtest.h>

#include "updater/version.h"

namespace vellomira::updater {
namespace {

TEST(Version, ParseFailuresAreVersionErrorsWithTheParsersMessage) {
  // The parser's own texts are pinned by its tests; here they must arrive unchanged.
  for (const char* text : {"", "1.2", "1.2.x", "01.2.3", "1.2.3-01", "1.2.3-a..b", "1.2.3+", "1.2.3 ", "v1.2.3",
                           "18446744073709551616.0.0"}) {
    // The last text has a major number one above the largest unsigned 64-bit value, so it covers
    // overflow rather than syntax.
    auto v = parse_version(text);
    ASSERT_FALSE(v) << text;
    EXPECT_EQ(v.error().kind, ErrorKind::Version) << text;
    EXPECT_EQ(v.error().message, parse_semantic_version(text).error().message) << text;
  }
  EXPECT_EQ(parse_version("1.2.x").error().message, "unexpected character 'x' while parsing patch version number");
  auto ok = parse_version("31.36.0+2");
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(ok->to_string(), "31.36.0+2");
}

TEST(Version, NewerWeighsBuildMetadata) {
  struct Case { const char* candidate; const char* current; bool newer; };
  // Build metadata decides only between otherwise equal versions: 31.37.0 beats 31.36.0+9, and
  // 31.36.0-rc.1+9 stays below 31.36.0 because a pre-release ranks lower.
  const Case cases[] = {
      {"31.36.0+2", "31.36.0+1", true},  {"31.36.0+1", "31.36.0+2", false}, {"31.36.0+1", "31.36.0", true},
      {"31.36.0", "31.36.0+1", false},   {"31.36.0+1", "31.36.0+1", false}, {"31.37.0", "31.36.0+9", true},
      {"31.36.0-rc.1+9", "31.36.0", false},
  };
  for (const auto& c : cases) {
    auto candidate = parse_version(c.candidate), current = parse_version(c.current);
    ASSERT_TRUE(candidate && current);
    EXPECT_EQ(is_newer(*candidate, *current), c.newer) << c.candidate << " vs " << c.current;
  }
}

}  // namespace
}  // namespace vellomira::updater
