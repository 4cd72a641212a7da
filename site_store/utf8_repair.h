#pragma once
// Making bytes well-formed UTF-8 for request paths and pages.
#include <string>
#include <string_view>

namespace vellomira::site_store {

// Bytes read as UTF-8: each maximal invalid subsequence becomes U+FFFD.
std::string repair_utf8(std::string_view bytes);

}  // namespace vellomira::site_store
