#pragma once
// Code generators embed arbitrary bytes in C/C++ source: one quoting rule for all.

#include <cstdio>
#include <string>
#include <string_view>

namespace vellomira {

// A string literal holding exactly these bytes: printable ASCII stays readable,
// everything else becomes a three-digit octal escape (never ambiguous with a
// following digit, unlike \x). '?' is escaped too, so no trigraph can form.
inline std::string c_string_literal(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F && c != '?') {
      out += static_cast<char>(c);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out + "\"";
}

}  // namespace vellomira
