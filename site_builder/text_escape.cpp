/*
 * Escapes HTML special characters in a single pass, so the "&" of an entity just written is not
 * escaped again.
 */
#include "site_builder/text_escape.h"

namespace vellomira::site_builder {

namespace {
std::string escape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // A double quote would end an attribute value but means nothing special in a text node,
      // where it stays.
      case '"':
        if (attribute) {
          out += "&quot;";
        } else {
          out += c;
        }
        break;
      default: out += c;
    }
  }
  return out;
}
}  // namespace

std::string escape_html_text(std::string_view text) { return escape(text, false); }
std::string escape_html_attribute(std::string_view text) { return escape(text, true); }

}  // namespace vellomira::site_builder
