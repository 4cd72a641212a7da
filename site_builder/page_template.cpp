/*
 * Holds a page frame and fills its named slots. parse refuses a frame with an unclosed slot, which
 * lets fill look for each closing pair without checking for failure.
 */
#include "site_builder/page_template.h"

namespace vellomira::site_builder {

Result<PageTemplate> PageTemplate::parse(std::string text) {
  for (size_t at = text.find("{{"); at != std::string::npos; at = text.find("{{", at + 2)) {
    if (text.find("}}", at) == std::string::npos) return Error{"page template: unclosed \"{{\""};
  }
  PageTemplate t;
  t.text_ = std::move(text);
  return t;
}

Result<std::string> PageTemplate::fill(const std::map<std::string, std::string>& values) const {
  std::string out;
  out.reserve(text_.size() * 4);
  size_t from = 0;
  // The search runs over the frame, not the output, so a "{{" inside an inserted value stays as
  // text. In "a{{x}}b", `from` moves from 0 to 6.
  for (size_t open = text_.find("{{"); open != std::string::npos; open = text_.find("{{", from)) {
    const size_t close = text_.find("}}", open);
    const std::string name = text_.substr(open + 2, close - open - 2);
    const auto value = values.find(name);
    if (value == values.end()) return Error{"page template: no value for slot \"" + name + "\""};
    out.append(text_, from, open - from);
    out += value->second;
    from = close + 2;
  }
  out.append(text_, from);
  return out;
}

}  // namespace vellomira::site_builder
