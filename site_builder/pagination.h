#pragma once
#include <string>

namespace vellomira::site_builder {

// The hidden page-number block of the book index and its pagination pages: page 1, the
// last page and up to four numbers on each side of the current one, gaps as one "…".
std::string render_book_pagination(int current, int last);

// Address of book listing page n: page 1 is the book folder itself.
std::string book_listing_link(int page);

}  // namespace vellomira::site_builder
