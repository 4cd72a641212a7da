/*
 * Checks how semantic versions are parsed, printed and ordered. The parser returns a variant that
 * holds either the version or an error text; the helper `v` unwraps it for inputs that must be
 * valid, while the rejection test examines the error itself. PrintTo stands outside the unnamed
 * namespace, beside the version type, because GoogleTest finds it by argument-dependent lookup.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "config/semantic_version.h"

namespace vellomira::config {

// Readable failure messages.
void PrintTo(const SemanticVersion& version, std::ostream* out) { *out << version.to_string(); }

namespace {

SemanticVersion v(const char* text) {
  auto result = parse_semantic_version(text);
  // The parser's message becomes the test failure, and a default version lets the test continue.
  if (auto* error = std::get_if<std::string>(&result)) ADD_FAILURE() << *error;
  return std::holds_alternative<SemanticVersion>(result) ? std::get<SemanticVersion>(result) : SemanticVersion{};
}

TEST(SemanticVersion, ParsesEveryPart) {
  const SemanticVersion version = v("1.20.3-beta.11+build.7");
  EXPECT_EQ(version.major, 1u);
  EXPECT_EQ(version.minor, 20u);
  EXPECT_EQ(version.patch, 3u);
  // Identifiers are split at the dots and kept as text, so "11" stays a string here.
  EXPECT_EQ(version.pre_release, (std::vector<std::string>{"beta", "11"}));
  EXPECT_EQ(version.build, (std::vector<std::string>{"build", "7"}));
  EXPECT_EQ(version.to_string(), "1.20.3-beta.11+build.7");
}

TEST(SemanticVersion, RejectsMalformedText) {
  for (const char* bad : {"", "31", "31.36", "31.36.0.0", "v31.36.0", "31.036.0", "31.36.x", "31..0", "1.0.0-",
                          "1.0.0-01", "1.0.0+", "1.0.0-a..b", " 1.0.0", "1.0.0 ", "99999999999999999999.0.0"}) {
    auto result = parse_semantic_version(bad);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << '"' << bad << '"';
    // The message must quote the rejected text.
    EXPECT_NE(std::get<std::string>(result).find(bad), std::string::npos);
  }
}

TEST(SemanticVersion, PrecedenceFollowsSemver) {
  // Each is lower than the next (the example chain of semver.org, plus numeric fields).
  const std::vector<const char*> ascending = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                                              "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0",
                                              "1.0.1", "1.2.0", "1.10.0", "2.0.0", "31.35.0", "31.36.0"};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    // Comparing neighbours is enough to pin the chain. "beta.2" precedes "beta.11" because numeric
    // identifiers compare as numbers.
    EXPECT_LT(v(ascending[i]), v(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(v(ascending[i + 1]), v(ascending[i]));
  }
  EXPECT_EQ(v("1.0.0+a"), v("1.0.0+b"));  // build metadata has no precedence
}

}  // namespace
}  // namespace vellomira::config
