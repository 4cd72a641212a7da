#pragma once
// Semantic versions (2.0.0) with one addition the update rule needs: build metadata
// takes part in ordering, identifier by identifier, so 1.0.0+2 is newer than 1.0.0+1.
// Written here because it is small and no Debian package offers one for C++.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vellomira/updater/error.hpp"

namespace vellomira::updater {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;    // dot-separated pre-release identifiers
  std::vector<std::string> build;  // dot-separated build-metadata identifiers

  // Normal form: "1.2.3", "1.2.3-beta.1", "1.2.3+7".
  std::string to_string() const;

  static Expected<SemVer> parse(std::string_view text);

  bool operator==(const SemVer&) const = default;
  std::strong_ordering operator<=>(const SemVer& other) const;
};

}  // namespace vellomira::updater
