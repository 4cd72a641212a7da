/*
 * Checks percent encoding, HTML escaping, timestamps and the page links of the book against fixed
 * strings. Pagination is tested in two ways: shape reduces the HTML to a short list, which shows
 * what appears and in which order, and a second test compares the exact tags and addresses.
 */
#include <gtest/gtest.h>

#include "site_builder/pagination.h"
#include "site_builder/percent_encoding.h"
#include "site_builder/text_escape.h"
#include "site_builder/timestamps.h"

namespace sb = vellomira::site_builder;

// Letters, digits and - _ . ~ pass unchanged, and each other byte becomes three characters: the
// three bytes of 学 give %E5%AD%A6. A space becomes %20, not +, and parentheses are encoded too.
TEST(PercentEncoding, EncodesUtf8BytesWithTheRequestedHexCase) {
  struct Case {
    const char* text;
    sb::HexCase hex_case;
    const char* expected;
  } cases[] = {
      {"学而", sb::HexCase::upper, "%E5%AD%A6%E8%80%8C"},
      {"学而", sb::HexCase::lower, "%e5%ad%a6%e8%80%8c"},
      {"Vellomira", sb::HexCase::upper, "Vellomira"},
      {"a-b_c.d~e", sb::HexCase::lower, "a-b_c.d~e"},
      {"第一天：学而 (1)", sb::HexCase::lower, "%e7%ac%ac%e4%b8%80%e5%a4%a9%ef%bc%9a%e5%ad%a6%e8%80%8c%20%281%29"},
      {"01·论语", sb::HexCase::upper, "01%C2%B7%E8%AE%BA%E8%AF%AD"},
      {"#/?&%+", sb::HexCase::upper, "%23%2F%3F%26%25%2B"},
  };
  for (const auto& c : cases) EXPECT_EQ(sb::percent_encode(c.text, c.hex_case), c.expected) << c.text;
}

TEST(TextEscape, EscapesMarkupAndQuotesInAttributesOnly) {
  // The ampersand must be escaped once: < becomes &lt; and not &amp;lt;.
  EXPECT_EQ(sb::escape_html_text("a<b>&\"c\""), "a&lt;b&gt;&amp;\"c\"");
  EXPECT_EQ(sb::escape_html_attribute("a<b>&\"c\""), "a&lt;b&gt;&amp;&quot;c&quot;");
}

TEST(Timestamps, ValidatesAndShowsTheChineseForm) {
  EXPECT_TRUE(sb::is_valid_timestamp("2025-10-23 21:07:09"));
  // The bad stamps cover a missing time, month 13, hour 24 and wrong separators.
  for (const char* bad : {"2025-10-23", "2025-13-01 00:00:00", "2025-10-23 24:00:00", "2025/10/23 21:07:09", "2025-10-23T21:07:09"}) {
    EXPECT_FALSE(sb::is_valid_timestamp(bad)) << bad;
  }
  EXPECT_EQ(sb::chinese_date_form("2025-06-04 15:56:59"), "2025年06月04日 15:56:59");
}

// Renders the block as a compact list: "<" prev, numbers, "[n]" current, "…" gap, ">" next.
static std::string shape(const std::string& html) {
  std::string out;
  size_t at = 0;
  while ((at = html.find('<', at)) != std::string::npos) {
    const size_t end = html.find('>', at);
    const std::string tag = html.substr(at, end - at + 1);
    // After the last tag this is npos; the length below is then far too large, and substr cuts it
    // to the end of the string.
    const size_t close = html.find('<', end);
    const std::string text = html.substr(end + 1, close - end - 1);
    // The order of these tests matters. The arrows and the current page also carry the class
    // page-numbers, so that general test has to come last.
    if (tag.find("class=\"prev") != std::string::npos) out += "< ";
    else if (tag.find("class=\"next") != std::string::npos) out += "> ";
    else if (tag.find("dots") != std::string::npos) out += "… ";
    else if (tag.find("current") != std::string::npos) out += "[" + text + "] ";
    else if (tag.find("page-numbers") != std::string::npos) out += text + " ";
    at = end + 1;
  }
  return out;
}

// Up to four numbers stand on each side of the current page, plus the first and last. On page 6
// the range 2 to 10 touches 1, so no gap is shown; on page 7 it starts at 3, and the skipped 2
// becomes a gap.
TEST(BookPagination, ShowsEndsAndFourNumbersAroundTheCurrentPage) {
  struct Case {
    int current, last;
    const char* expected;
  } cases[] = {
      {1, 14, "[1] 2 3 4 5 … 14 > "},
      {5, 14, "< 1 2 3 4 [5] 6 7 8 9 … 14 > "},
      {6, 14, "< 1 2 3 4 5 [6] 7 8 9 10 … 14 > "},
      {7, 14, "< 1 … 3 4 5 6 [7] 8 9 10 11 … 14 > "},
      {14, 14, "< 1 … 10 11 12 13 [14] "},
      {1, 1, "[1] "},
      {2, 3, "< 1 [2] 3 > "},
  };
  for (const auto& c : cases) EXPECT_EQ(shape(sb::render_book_pagination(c.current, c.last)), c.expected) << c.current;
}

TEST(BookPagination, LinksPageOneToTheBookFolderAndOthersWithoutSlash) {
  const std::string html = sb::render_book_pagination(2, 14);
  EXPECT_NE(html.find("<a class=\"prev page-numbers\" href=\"/vellomiratheon/\"></a>"), std::string::npos);
  EXPECT_NE(html.find("<a class=\"page-numbers\" href=\"/vellomiratheon/page/6\">6</a>"), std::string::npos);
  EXPECT_NE(html.find("<span aria-current=\"page\" class=\"page-numbers current\">2</span>"), std::string::npos);
  EXPECT_NE(html.find("<a class=\"next page-numbers\" href=\"/vellomiratheon/page/3\">&gt;</a>"), std::string::npos);
  // Searching backwards from position 0 can match just at the start, so this tests a prefix.
  EXPECT_EQ(html.rfind("<div class=\"posts-nav clearfix\" style=\"display:none;\">", 0), 0u);
}
