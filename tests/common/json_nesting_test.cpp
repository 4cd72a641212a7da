#include "common/json_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace vellomira {
namespace {

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonNesting, CountsArraysAndObjectsButNotBracketsInStrings) {
  struct Case { std::string text; int limit; bool within; };
  const Case cases[] = {
      {"", 0, true},
      {"42", 0, true},
      {"[]", 0, false},
      {"[]", 1, true},
      {R"({"a":[{"b":1}]})", 3, true},
      {R"({"a":[{"b":1}]})", 2, false},
      {R"(["[[[[", "{{{{"])", 1, true},           // brackets inside strings
      {R"(["\"[[[[\\", "]"])", 1, true},          // escaped quotes and backslashes
      {R"(["\\"][[]])", 1, false},                 // a string ending in a backslash closes
      {"[][][][]", 1, true},                       // siblings do not add up
      {nested(32), 32, true},
      {nested(33), 32, false},
      {nested(200000), 32, false},                 // stops early; no recursion
      {"]]]][", 1, true},                          // ill-formed text is the parser's business
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_nesting_within(c.text, c.limit), c.within) << c.text.substr(0, 40) << " limit " << c.limit;
  }
}

}  // namespace
}  // namespace vellomira
