// Semantic versions (semver.org 2.0.0): parsing and precedence.
// Written here because Debian ships no C++ library for it; the grammar is small.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vellomira::config {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
  std::vector<std::string> build;        // after "+"; takes no part in precedence

  std::string to_string() const;
};

// Precedence order; build metadata is ignored, so 1.0.0+a == 1.0.0+b here.
std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
bool operator==(const SemanticVersion& a, const SemanticVersion& b);

// The parsed version, or an error text naming the input.
std::variant<SemanticVersion, std::string> parse_semantic_version(std::string_view text);

}  // namespace vellomira::config
