#include <gtest/gtest.h>

#include "site_store/site_key.h"
#include "site_store/percent_decode.h"
#include "site_store/utf8_repair.h"
#include "common/utf8.h"

namespace vellomira::site_store {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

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

TEST(PercentDecode, Escapes) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"%41%62", "Ab"},  {"js%2Ejs", "js.js"}, {"js%2ejs", "js.js"}, {"%2e%2E", ".."}, {"a+b", "a+b"},
      {"%", "%"},        {"%4", "%4"},         {"%zz", "%zz"},       {"%%41", "%A"},  {"%E6%B1%89", "\xE6\xB1\x89"},
      {"%00", std::string(1, '\0')}, {"100%", "100%"}, {"%4g1", "%4g1"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

TEST(Utf8Repair, EachMaximalInvalidSubpartBecomesOneReplacement) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"plain ascii", "plain ascii"},
      {"\xE6\xB1\x89\xE5\xAD\x97", "\xE6\xB1\x89\xE5\xAD\x97"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xFF", R},
      {"a\x80" "b", "a" + R + "b"},
      {"\xC0\xAF", R + R},                      // overlong
      {"\xE0\x80\xAF", R + R + R},              // overlong, three bytes
      {"\xED\xA0\x80", R + R + R},              // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},      // beyond U+10FFFF
      {"\xE6\xB1", R},                          // truncated at the end
      {"\xE6\xB1x", R + "x"},                   // truncated in the middle
      {"\xF0\x9F\x98", R},
      // The example of the Unicode standard (U+FFFD substitution of maximal subparts).
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" + R + R + R + "b" + R + "c" + R + R + "d"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(repair_utf8(in), out) << in;
    EXPECT_EQ(is_valid_utf8(in), in == out) << in;
  }
}

TEST(Utf8Repair, ValidatorSeesFaultsPastAnAsciiRun) {
  std::string text(100, 'a');
  EXPECT_TRUE(is_valid_utf8(text));
  text[77] = '\x80';
  EXPECT_FALSE(is_valid_utf8(text));
  text[77] = 'a';
  text.back() = '\xE6';
  EXPECT_FALSE(is_valid_utf8(text));
}

}  // namespace
}  // namespace vellomira::site_store
