#pragma once
#include <map>
#include <string>

#include "common/result.h"

namespace vellomira::site_builder {

// The page frame with "{{name}}" slots. Hand-written because the frame needs nothing but
// plain slot filling; a template engine would add a dependency for no gain.
class PageTemplate {
 public:
  static Result<PageTemplate> parse(std::string text);
  // Every slot must have a value; values are inserted as they are (already escaped).
  Result<std::string> fill(const std::map<std::string, std::string>& values) const;

 private:
  std::string text_;
};

}  // namespace vellomira::site_builder
