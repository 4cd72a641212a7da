#pragma once
// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
#include <string>
#include <string_view>

namespace vellomira {

bool is_valid_utf8(std::string_view bytes);

// Bytes read as UTF-8: each maximal invalid subsequence becomes U+FFFD.
std::string repair_utf8(std::string_view bytes);

}  // namespace vellomira
