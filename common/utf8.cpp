#include "common/utf8.h"

#include <simdjson.h>

namespace vellomira {

// The site store checks every page on every request, so this uses a SIMD validator.
bool is_valid_utf8(std::string_view bytes) { return simdjson::validate_utf8(bytes.data(), bytes.size()); }


// Hand-written: the rule (one U+FFFD per maximal invalid subpart) is a few lines, and no
// Debian C++ library offers it without GLib or ICU.
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at s[i], or 0 with `bad` set to the
// number of bytes forming the maximal invalid subpart there.
size_t sequence_length(const unsigned char* s, size_t n, size_t i, size_t& bad) {
  const unsigned char lead = s[i];
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    bad = 1;
    return 0;
  }
  size_t k = 1;
  for (; k < len; ++k) {
    if (i + k >= n) break;
    const unsigned char c = s[i + k];
    if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) break;
  }
  if (k == len) return len;
  bad = k;
  return 0;
}

}  // namespace

std::string repair_utf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  std::string out;
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      out.push_back(static_cast<char>(s[i]));
      ++i;
      continue;
    }
    size_t bad = 0;
    const size_t len = sequence_length(s, n, i, bad);
    if (len == 0) {
      out.append(kReplacement);
      i += bad;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace vellomira
