#include "common/utf8.h"

#include <simdjson.h>

namespace vellomira {

// The site store checks every page on every request, so this uses a SIMD validator.
bool is_valid_utf8(std::string_view bytes) { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

}  // namespace vellomira
