/*
 * Walks the text sequence by sequence, with the lead byte fixing the length and the range of the
 * second byte; empty text passes.
 */
#include "updater/utf8.h"

namespace vellomira::updater {

// A few lines of our own rather than a dependency for one check.
bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int len;
    // The narrowed second byte does the strict part: E0 80 80 fails because 80 is below A0, and ED
    // A0 80 because A0 is above 9F.
    unsigned lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) len = 2;
    else if (b == 0xE0) { len = 3; lo = 0xA0; }
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) len = 3;
    else if (b == 0xED) { len = 3; hi = 0x9F; }
    else if (b == 0xF0) { len = 4; lo = 0x90; }
    else if (b >= 0xF1 && b <= 0xF3) len = 4;
    else if (b == 0xF4) { len = 4; hi = 0x8F; }
    else return false;
    // A sequence cut short by the end fails here, before the loop would read past it.
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      unsigned min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
      if (c < min || c > max) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace vellomira::updater
