#include <gtest/gtest.h>

#include <string>

#include "common/replace_all.h"

namespace vellomira {
namespace {

TEST(ReplaceAll, ReplacesEveryOccurrenceOnceFromTheLeft) {
  struct Case {
    std::string text, from, to, expected;
  };
  const Case cases[] = {
      {"{{v}}/{{v}}", "{{v}}", "1.0", "1.0/1.0"},
      {"no match", "x", "y", "no match"},
      {"aaa", "a", "aa", "aaaaaa"},    // a replacement holding `from` is not scanned again
      {"aaa", "aa", "b", "ba"},        // overlapping matches: the leftmost wins
      {"a-b-c", "-", "", "abc"},
      {"text", "", "x", "text"},       // an empty pattern changes nothing
      {"", "a", "b", ""},
      {"%7B%7Bx%7D%7D", "%7B%7Bx%7D%7D", "{{x}}", "{{x}}"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    replace_all(text, c.from, c.to);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.from << " -> " << c.to;
  }
}

}  // namespace
}  // namespace vellomira
