/*
 * Builds the hidden page navigation of the book listing, with numbered links around the current
 * page and links to its neighbours.
 */
#include "site_builder/pagination.h"

namespace vellomira::site_builder {

namespace {
constexpr int kNumbersAroundCurrent = 4;
}

std::string book_listing_link(int page) {
  return page == 1 ? "/vellomiratheon/" : "/vellomiratheon/page/" + std::to_string(page);
}

std::string render_book_pagination(int current, int last) {
  std::string out = "<div class=\"posts-nav clearfix\" style=\"display:none;\">";
  if (current > 1) out += "<a class=\"prev page-numbers\" href=\"" + book_listing_link(current - 1) + "\"></a>";
  bool in_gap = false;
  for (int n = 1; n <= last; ++n) {
    // For page 10 of 20 this shows 1, 6 to 14 and 20, with dots in both gaps.
    const bool shown = n == 1 || n == last || (n >= current - kNumbersAroundCurrent && n <= current + kNumbersAroundCurrent);
    if (!shown) {
      // One ellipsis stands for a whole run of hidden pages, even a run of one: on page 7, only
      // page 2 is hidden on the left.
      if (!in_gap) out += "<span class=\"page-numbers dots\">\u2026</span>";
      in_gap = true;
      continue;
    }
    in_gap = false;
    if (n == current) {
      out += "<span aria-current=\"page\" class=\"page-numbers current\">" + std::to_string(n) + "</span>";
    } else {
      out += "<a class=\"page-numbers\" href=\"" + book_listing_link(n) + "\">" + std::to_string(n) + "</a>";
    }
  }
  if (current < last) out += "<a class=\"next page-numbers\" href=\"" + book_listing_link(current + 1) + "\">&gt;</a>";
  out += "</div>";
  return out;
}

}  // namespace vellomira::site_builder
