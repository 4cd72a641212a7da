#include <gtest/gtest.h>

#include "vellomira/updater/version.hpp"

namespace vellomira::updater {
namespace {

TEST(Version, ParseFailuresAreVersionErrorsWithTheParsersMessage) {
  struct Case { const char* text; const char* message; };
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
    auto v = parse_version(c.text);
    ASSERT_FALSE(v) << c.text;
    EXPECT_EQ(v.error().message, c.message) << c.text;
    EXPECT_EQ(v.error().kind, ErrorKind::Version);
  }
  auto ok = parse_version("31.36.0+2");
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(ok->to_string(), "31.36.0+2");
}

TEST(Version, NewerWeighsBuildMetadata) {
  struct Case { const char* candidate; const char* current; bool newer; };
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
