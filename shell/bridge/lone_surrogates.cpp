#include "shell/bridge/lone_surrogates.h"

#include <cstdio>
#include <optional>

namespace vellomira::shell {
namespace {

// U+FDD0 (a noncharacter) marks a protected code unit; the marker itself is doubled.
constexpr std::string_view kMarker = "\xEF\xB7\x90";
constexpr char32_t kPrivateBase = 0xE000;  // lone surrogate D800+k travels as U+E000+k

std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    value <<= 4;
    if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
  }
  return value;
}

std::string escape(unsigned unit) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
  return buffer;
}

}  // namespace

std::string protect_lone_surrogates(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    if (in.compare(i, kMarker.size(), kMarker) == 0) {
      out.append(kMarker).append(kMarker);
      i += kMarker.size();
      continue;
    }
    if (in[i] != '\\' || i + 1 >= in.size()) {
      out += in[i++];
      continue;
    }
    const std::optional<unsigned> unit = in[i + 1] == 'u' ? hex4(in, i + 2) : std::nullopt;
    if (!unit) {  // any other escape: copied whole, so "\\\\u" is never read as "\\u"
      out.append(in.substr(i, 2));
      i += 2;
      continue;
    }
    const bool high = *unit >= 0xD800 && *unit <= 0xDBFF;
    const bool surrogate = *unit >= 0xD800 && *unit <= 0xDFFF;
    // hex4 has read up to i + 6, so that position is within the text or at its end and compare
    // cannot throw. When no low surrogate follows, only the first escape is consumed, because the
    // next one may start a pair of its own.
    if (high && in.compare(i + 6, 2, "\\u") == 0) {
      if (std::optional<unsigned> next = hex4(in, i + 8); next && *next >= 0xDC00 && *next <= 0xDFFF) {
        out.append(in.substr(i, 12));  // a proper pair
        i += 12;
        continue;
      }
    }
    if (surrogate) {
      out.append(escape(0xFDD0)).append(escape(kPrivateBase + (*unit - 0xD800)));
    } else if (*unit == 0xFDD0) {
      // The marker spelled as an escape parses to the same character as the raw one above, so it
      // is doubled too.
      out.append(escape(0xFDD0)).append(escape(0xFDD0));
    } else {
      out.append(in.substr(i, 6));
    }
    i += 6;
  }
  return out;
}

std::string restore_lone_surrogates(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    if (in.compare(i, kMarker.size(), kMarker) != 0) {
      out += in[i++];
      continue;
    }
    const std::size_t next = i + kMarker.size();
    if (in.compare(next, kMarker.size(), kMarker) == 0) {
      out.append(kMarker);
      i = next + kMarker.size();
      continue;
    }
    // U+E000..U+E7FF is EE 80 80 .. EE 9F BF.
    if (next + 3 <= in.size() && static_cast<unsigned char>(in[next]) == 0xEE) {
      const auto b1 = static_cast<unsigned char>(in[next + 1]), b2 = static_cast<unsigned char>(in[next + 2]);
      const char32_t code = (0xEu << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
      if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && code >= kPrivateBase && code < kPrivateBase + 0x800) {
        out.append(escape(0xD800 + (code - kPrivateBase)));
        i = next + 3;
        continue;
      }
    }
    out.append(kMarker);  // a marker on its own: leave it
    i = next;
  }
  return out;
}

}  // namespace vellomira::shell
