#pragma once
// Pieces of the content section `section.normal.markdown-section`, by page kind.
#include <string>

#include "site_builder/course.h"
#include "site_builder/site_settings.h"

namespace vellomira::site_builder {

// The page heading: id is the plain text, its anchor the upper-case percent-encoding.
std::string render_page_heading(const std::string& text);
// "最后更新于：" line with the app link; `shown_stamp` is already in the page kind's form.
std::string render_last_update(const std::string& shown_stamp, const std::string& publisher_url);

std::string render_home_volume_links(const Course& course);
std::string render_book_listing(const Course& course, int page, int last_page);
std::string render_volume_listing(const Volume& volume);
std::string render_lesson_body(const Lesson& lesson);

// The opening of the lesson text without markup, one line per block, cut to `length` characters.
std::string lesson_description(const Lesson& lesson, size_t length);

}  // namespace vellomira::site_builder
