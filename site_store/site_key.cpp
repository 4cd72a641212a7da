/*
 * Builds the key in one left-to-right scan, putting a slash before each segment it keeps.
 */
#include "site_store/site_key.h"

namespace vellomira::site_store {

std::string site_key(std::string_view candidate) {
  std::string key;
  key.reserve(candidate.size() + 1);
  size_t start = 0;
  // For "a//b/./c" the result is "/a/b/c"; after the last segment start is size + 1, ending the
  // loop.
  while (start <= candidate.size()) {
    size_t end = candidate.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = candidate.size();
    const std::string_view segment = candidate.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      key.push_back('/');
      key.append(segment);
    }
    start = end + 1;
  }
  if (key.empty()) key.push_back('/');
  return key;
}

}  // namespace vellomira::site_store
