#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/utf8.h"

namespace vellomira {
namespace {

struct Case {
  const char* what;
  std::string bytes;
  bool valid;
};

// The edges of each encoded length, and every kind of ill-formed sequence.
const std::vector<Case> kCases{
    {"empty", "", true},
    {"NUL", std::string("\0", 1), true},
    {"U+007F", "\x7F", true},
    {"U+0080", "\xC2\x80", true},
    {"U+07FF", "\xDF\xBF", true},
    {"U+0800", "\xE0\xA0\x80", true},
    {"U+D7FF", "\xED\x9F\xBF", true},
    {"U+E000", "\xEE\x80\x80", true},
    {"U+FFFF", "\xEF\xBF\xBF", true},
    {"U+10000", "\xF0\x90\x80\x80", true},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
    {"Han", "\xE6\xB1\x89\xE5\xAD\x97", true},
    {"lone continuation", "\x80", false},
    {"overlong two bytes", "\xC1\xBF", false},
    {"overlong NUL", "\xC0\x80", false},
    {"overlong three bytes", "\xE0\x9F\xBF", false},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
    {"first surrogate", "\xED\xA0\x80", false},
    {"last surrogate", "\xED\xBF\xBF", false},
    {"U+110000", "\xF4\x90\x80\x80", false},
    {"lead F5", "\xF5\x80\x80\x80", false},
    {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
    {"FE", "\xFE", false},
    {"FF", "\xFF", false},
    {"truncated two bytes", "\xC2", false},
    {"truncated three bytes", "\xE6\xB1", false},
    {"truncated four bytes", "\xF0\x9F\x98", false},
    {"ASCII inside a sequence", "\xE6x\x89", false},
};

TEST(Utf8, AcceptsWellFormedAndRefusesEverythingElse) {
  for (const Case& c : kCases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.what;
}

// The validator works on blocks of bytes: the verdict must not depend on where a sequence
// sits, including across a block boundary or at the very end.
TEST(Utf8, VerdictDoesNotDependOnPosition) {
  for (const Case& c : kCases) {
    for (size_t before : {1u, 15u, 31u, 62u, 63u, 64u, 127u}) {
      for (size_t after : {0u, 1u, 70u}) {
        const std::string text = std::string(before, 'a') + c.bytes + std::string(after, 'b');
        EXPECT_EQ(is_valid_utf8(text), c.valid) << c.what << " after " << before << " bytes, before " << after;
      }
    }
  }
}

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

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
}  // namespace vellomira
