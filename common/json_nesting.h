// How deep JSON text nests, found without building a tree. Parsers of outside JSON check
// this first: copying, printing or comparing a tree recurses once per level, so a deep
// enough document would overflow the stack of whatever thread handles it.
#pragma once

#include <string_view>

namespace vellomira {

// True when no array or object in `json_text` is nested deeper than `limit` (brackets
// inside strings do not count). Linear; it stops at the first level past the limit.
bool json_nesting_within(std::string_view json_text, int limit);

}  // namespace vellomira
