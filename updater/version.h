#pragma once
// Versions as the update facility sees them: parse failures are Version errors, and
// "newer" also weighs build metadata, so a rebuild 1.0.0+2 replaces 1.0.0+1.

#include <string_view>

#include "common/semantic_version.h"
#include "updater/error.h"

namespace vellomira::updater {

inline Expected<SemanticVersion> parse_version(std::string_view text) {
  auto version = parse_semantic_version(text);
  if (!version) return make_error(ErrorKind::Version, version.error().message);
  return std::move(version).value();
}

inline bool is_newer(const SemanticVersion& candidate, const SemanticVersion& current) {
  return compare_including_build(candidate, current) > 0;
}

}  // namespace vellomira::updater
