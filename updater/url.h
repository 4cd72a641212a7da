#pragma once
// URL parsing through libcurl's URL API, so that what we validate is what we request.

#include <string>
#include <string_view>

#include "updater/error.h"

namespace vellomira::updater {

struct ParsedUrl {
  std::string serialised;  // the normalised form of the whole URL
  std::string scheme;      // lower case
};

// Fails with the URL parser's message (ErrorKind::Url).
Expected<ParsedUrl> parse_url(std::string_view text);

}  // namespace vellomira::updater
