#pragma once
#include <string>
#include <string_view>

namespace vellomira::site_builder {

// Escapes text for an HTML text node.
std::string escape_html_text(std::string_view text);
// Escapes text for a double-quoted HTML attribute value.
std::string escape_html_attribute(std::string_view text);

}  // namespace vellomira::site_builder
