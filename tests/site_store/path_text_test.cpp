/*
 * Checks the two text steps that turn a request path into a lookup key, each on its own and
 * without a store.
 */
#include <gtest/gtest.h>

#include "site_store/site_key.h"
#include "site_store/percent_decode.h"

namespace vellomira::site_store {
namespace {

// Backslashes count as separators, while empty and "." segments vanish: "a//b" and "a/./b" both
// become "/a/b". A ".." segment stays as written and never removes its parent.
TEST(SiteKey, SegmentRule) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"index.html", "/index.html"},
      {"/index.html", "/index.html"},
      {"", "/"},
      {"/", "/"},
      {".", "/"},
      {"./.", "/"},
      {"a//b", "/a/b"},
      {"a/./b", "/a/b"},
      {"a\\b\\c.js", "/a/b/c.js"},
      {"\\a", "/a"},
      {"a/../b", "/a/../b"},
      {"..", "/.."},
      {"a/", "/a"},
      {"Static/A.JS", "/Static/A.JS"},
      {"a/.../b", "/a/.../b"},
      {"a/.b", "/a/.b"},
  };
  for (const auto& [candidate, key] : cases) EXPECT_EQ(site_key(candidate), key) << candidate;
}

// Decoding is a single pass: "%%41" gives "%A", and malformed escapes stay unchanged.
TEST(PercentDecode, Escapes) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"%41%62", "Ab"},  {"js%2Ejs", "js.js"}, {"js%2ejs", "js.js"}, {"%2e%2E", ".."}, {"a+b", "a+b"},
      {"%", "%"},        {"%4", "%4"},         {"%zz", "%zz"},       {"%%41", "%A"},  {"%E6%B1%89", "\xE6\xB1\x89"},
      {"%00", std::string(1, '\0')}, {"100%", "100%"}, {"%4g1", "%4g1"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

}  // namespace
}  // namespace vellomira::site_store
