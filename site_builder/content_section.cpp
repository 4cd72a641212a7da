/*
 * Turns the parsed course into the HTML fragments of the content section, plus one plain-text
 * description of a lesson. Each render function builds and returns its own string, and nothing is
 * kept between calls. Course text goes through the escape helpers as it is joined into markup,
 * while lesson_description returns it unescaped. The book listing hands its page numbers on to
 * render_book_pagination and inserts the markup that comes back unchanged.
 */
#include "site_builder/content_section.h"

#include <sodium.h>

#include "site_builder/pagination.h"
#include "site_builder/percent_encoding.h"
#include "site_builder/text_escape.h"

namespace vellomira::site_builder {

namespace {
// `fragment` must already be percent-encoded: the escaping here only protects the attribute
// quotes.
std::string anchor_link(const std::string& fragment) {
  return "<a class=\"anchorjs-link \" href=\"#" + escape_html_attribute(fragment) + "\" data-anchorjs-icon=\"\"></a>";
}

// Mark::none gives an empty class, but render_lesson_body writes unmarked paragraphs in an earlier
// branch and does not call this for them.
const char* colour_class(Mark mark) {
  switch (mark) {
    case Mark::scripture: return "has-vivid-cyan-blue-color";
    case Mark::summary: return "has-vivid-red-color";
    case Mark::discussion: return "has-vivid-purple-color";
    case Mark::note: return "has-pale-cyan-blue-color";
    case Mark::none: break;
  }
  return "";
}

// A stable 32-hex-digit element class per marked paragraph, so a rebuild gives the same bytes.
std::string element_class(int lesson_number, size_t index, const std::string& text) {
  // Block 3 of lesson 12 hashes "12/3/" plus its text, so the same sentence used twice in a lesson
  // still gets two classes.
  const std::string seed = std::to_string(lesson_number) + "/" + std::to_string(index) + "/" + text;
  unsigned char digest[16];
  // Needs sodium_init, which main calls first. The 16-byte digest becomes 32 hex digits, and the
  // buffer has one more byte for the terminator.
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(seed.data()), seed.size(), nullptr, 0);
  char hex[sizeof digest * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string("wp-elements-") + hex;
}

// The high bits of the lead byte give the length: 0xE6 starts a 3-byte character. A byte that
// cannot lead a sequence counts as 1, so a caller stepping through text still moves forward.
size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}
}  // namespace

std::string render_page_heading(const std::string& text) {
  return "<h1 id=\"" + escape_html_attribute(text) + "\">" + escape_html_text(text) +
         anchor_link(percent_encode(text, HexCase::upper)) + "</h1>\n";
}

std::string render_last_update(const std::string& shown_stamp, const std::string& publisher_url) {
  return "<p><span class=\"sa-last-update-time\">最后更新于：" + escape_html_text(shown_stamp) +
         " <a id=\"app\" class=\"gitbook-link\" target=\"_blank\" href=\"" + escape_html_attribute(publisher_url) +
         "\">安装APP不迷路</a></span></p>\n";
}

std::string render_home_volume_links(const Course& course) {
  std::string out;
  for (const auto& volume : course.volumes) {
    out += "<p><a target=\"_self\" href=\"" + escape_html_attribute(volume.path()) + "\">" +
           escape_html_text(volume.title) + "</a></p>\n";
  }
  return out;
}

std::string render_book_listing(const Course& course, int page, int last_page) {
  std::string out = "<p></p>\n<ul>\n";
  for (const auto& volume : course.volumes) {
    out += "<li class=\"catli\"><a target=\"_self\" href=\"" + escape_html_attribute(volume.path()) + "\">" +
           escape_html_text(volume.title) + "</a></li>\n";
  }
  // The list above holds every volume whatever `page` is; the two numbers shape only the
  // navigation.
  out += "</ul>\n" + render_book_pagination(page, last_page) + "\n";
  return out;
}

std::string render_volume_listing(const Volume& volume) {
  std::string out = "<p></p>\n<ul>\n";
  for (const auto& lesson : volume.lessons) {
    out += "<li class=\"catli\"><a target=\"_self\" href=\"" + escape_html_attribute(lesson_path(volume, lesson)) +
           "\" title=\"" + escape_html_attribute(lesson.title) + "\">" + escape_html_text(lesson.title) + "</a></li>\n";
  }
  out += "</ul>\n<div class=\"posts-nav clearfix\" style=\"display:none;\"></div>\n";
  return out;
}

std::string render_lesson_body(const Lesson& lesson) {
  std::string out;
  for (size_t i = 0; i < lesson.blocks.size(); ++i) {
    const Block& block = lesson.blocks[i];
    if (block.kind == Block::Kind::day_heading) {
      // The encoded text serves as both id and anchor target, unlike the page heading, whose id
      // stays plain.
      const std::string id = percent_encode(block.text, HexCase::lower);
      out += "<h2 id=\"" + escape_html_attribute(id) + "\">" + escape_html_text(block.text) + anchor_link(id) + "</h2>\n";
    } else if (block.mark == Mark::none) {
      out += "<p>" + escape_html_text(block.text) + "</p>\n";
    } else {
      // `i` counts all blocks, headings included, so inserting a block changes the classes of the
      // marked paragraphs after it.
      out += std::string("<p class=\"") + colour_class(block.mark) + " has-text-color has-link-color " +
             element_class(lesson.number, i, block.text) + "\">" + escape_html_text(block.text) + "</p>\n";
    }
  }
  return out;
}

std::string lesson_description(const Lesson& lesson, size_t length) {
  std::string text;
  for (const auto& block : lesson.blocks) {
    if (!text.empty()) text += '\n';
    text += block.text;
  }
  // Cut at a character boundary, never inside a UTF-8 sequence.
  size_t at = 0;
  // Counts characters while `at` counts bytes: for "第1课" and length 2, `at` goes 0, 3, 4 and the
  // result is "第1". The newline between blocks counts as a character too.
  for (size_t count = 0; at < text.size() && count < length; ++count) {
    at += utf8_sequence_length(static_cast<unsigned char>(text[at]));
  }
  return text.substr(0, std::min(at, text.size()));
}

}  // namespace vellomira::site_builder
