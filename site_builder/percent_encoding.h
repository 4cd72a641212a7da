#pragma once
#include <string>
#include <string_view>

namespace vellomira::site_builder {

enum class HexCase { upper, lower };

// Percent-encodes the UTF-8 bytes of text; only RFC 3986 unreserved characters stay as they are.
std::string percent_encode(std::string_view text, HexCase hex_case);

}  // namespace vellomira::site_builder
