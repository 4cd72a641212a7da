/*
 * Encodes text byte by byte, so a multi-byte UTF-8 character becomes one %XX group for each of its
 * bytes.
 */
#include "site_builder/percent_encoding.h"

namespace vellomira::site_builder {

namespace {
bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}
}  // namespace

std::string percent_encode(std::string_view text, HexCase hex_case) {
  const char* digits = hex_case == HexCase::upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out += ch;
    } else {
      // High nibble first: a space, byte 0x20, becomes %20, and '/' becomes %2F or %2f by
      // hex_case.
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 0x0F];
    }
  }
  return out;
}

}  // namespace vellomira::site_builder
