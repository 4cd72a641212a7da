#pragma once
// Byte-level text helpers for request paths and pages.
#include <string>
#include <string_view>

namespace vellomira::site_store {

// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Bytes read as UTF-8: each maximal invalid subsequence becomes U+FFFD.
std::string repair_utf8(std::string_view bytes);

// "%XX" escapes decoded to bytes; malformed escapes and "+" stay as they are.
std::string percent_decode(std::string_view text);

}  // namespace vellomira::site_store
