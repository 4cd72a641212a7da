#pragma once
// Decoding the "%XX" escapes of a request path.
#include <string>
#include <string_view>

namespace vellomira::site_store {

// "%XX" escapes decoded to bytes; malformed escapes and "+" stay as they are.
std::string percent_decode(std::string_view text);

}  // namespace vellomira::site_store
