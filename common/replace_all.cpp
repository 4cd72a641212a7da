/*
 * Substitutes text in place, resuming past each replacement.
 */
#include "common/replace_all.h"

namespace vellomira {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // An empty `from` matches at every position, so the loop would never end.
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace vellomira
