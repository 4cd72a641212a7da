#pragma once
// Semantic versions (semver.org 2.0.0): parsing, printing and precedence, plus the
// stricter ordering the update decision needs.
// Written here because it is small and no Debian package offers one for C++.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace vellomira {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
  std::vector<std::string> build;        // after "+"; no part of precedence

  // Normal form: "1.2.3", "1.2.3-beta.1", "1.2.3+7".
  std::string to_string() const;
};

// Precedence; build metadata is ignored, so 1.0.0+a == 1.0.0+b here.
std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
bool operator==(const SemanticVersion& a, const SemanticVersion& b);

// Precedence first, then build metadata identifier by identifier (none ranks lowest),
// so a rebuild 1.0.0+2 counts as newer than 1.0.0+1. Equal only when every part is.
std::strong_ordering compare_including_build(const SemanticVersion& a, const SemanticVersion& b);

// The parsed version, or the parser's own message (which does not repeat the input).
Result<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace vellomira
