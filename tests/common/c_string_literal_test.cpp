#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/c_string_literal.h"

namespace vellomira {
namespace {

TEST(CStringLiteral, QuotesEveryByteUnambiguously) {
  using namespace std::string_view_literals;
  struct Case { std::string_view bytes; const char* literal; };
  const Case cases[] = {
      {""sv, R"("")"},
      {"index.html"sv, R"("index.html")"},
      {"say \"hi\" \\ bye"sv, R"("say \"hi\" \\ bye")"},
      {"?\?=x?"sv, R"("\077\077=x\077")"},             // no trigraph can form
      {"a\nb\tc\x7f"sv, R"("a\012b\011c\177")"},
      {"\0" "1"sv, R"("\0001")"},                     // a digit after NUL stays a digit
      {"\xe4\xb8\xad" "7"sv, R"("\344\270\2557")"},  // UTF-8 bytes, then a digit
  };
  for (const auto& c : cases) EXPECT_EQ(c_string_literal(c.bytes), c.literal) << c.literal;
}

}  // namespace
}  // namespace vellomira
