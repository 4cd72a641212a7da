#pragma once
// Replacing every occurrence of one text by another.
#include <string>
#include <string_view>

namespace vellomira {

// Scans left to right and never rescans a replacement; an empty `from` changes nothing.
void replace_all(std::string& text, std::string_view from, std::string_view to);

}  // namespace vellomira
