/*
 * Parses, prints and orders semantic versions. The parser cuts the text from the right, first
 * build metadata, then pre-release, and what remains must be three numbers. Comparison relies on
 * the parser having refused leading zeros in numeric pre-release identifiers, so versions filled
 * in by hand must keep that rule too.
 */
#include "config/semantic_version.h"

#include <algorithm>
#include <charconv>

namespace vellomira::config {
namespace {

// Keeps empty parts: "a..b" gives three and empty text gives one. The identifier check then
// refuses inputs such as "1.0.0-" and "1.0.0+".
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    // On the last part end is npos, and substr clamps the oversized count to the end of the text.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

bool parse_number(std::string_view s, std::uint64_t& out) {
  if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // A number too large for 64 bits sets ec and is refused.
  return ec == std::errc() && end == s.data() + s.size();
}

// Numbers are compared as text, so their length has no limit: "9" is below "10" because it is
// shorter. A numeric identifier ranks below one with letters or hyphens.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool a_num = is_digits(a), b_num = is_digits(b);
  if (a_num && b_num) {
    if (a.size() != b.size()) return a.size() <=> b.size();  // no leading zeros, so length orders
    return a.compare(b) <=> 0;
  }
  if (a_num != b_num) return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::string SemanticVersion::to_string() const {
  std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (std::size_t i = 0; i < pre_release.size(); ++i) text += (i == 0 ? "-" : ".") + pre_release[i];
  for (std::size_t i = 0; i < build.size(); ++i) text += (i == 0 ? "+" : ".") + build[i];
  return text;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release ranks above any of its pre-releases.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    // False orders before true, so 1.0.0-beta ranks below 1.0.0, and two releases are equal.
    return a.pre_release.empty() <=> b.pre_release.empty();
  }
  const std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto c = compare_identifier(a.pre_release[i], b.pre_release[i]); c != 0) return c;
  }
  // With all shared identifiers equal, the longer list wins: 1.0.0-beta is below 1.0.0-beta.1.
  return a.pre_release.size() <=> b.pre_release.size();
}

bool operator==(const SemanticVersion& a, const SemanticVersion& b) { return (a <=> b) == 0; }

std::variant<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
  const std::string error = "invalid semantic version \"" + std::string(text) + "\"";
  SemanticVersion version;
  std::string_view rest = text;

  // Build metadata goes first because it may contain hyphens: in "1.2.3+a-b" the hyphen must not
  // start a pre-release.
  if (std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    for (std::string_view id : split(rest.substr(plus + 1), '.')) {
      if (!is_identifier(id)) return error + ": bad build metadata";
      version.build.emplace_back(id);
    }
    rest = rest.substr(0, plus);
  }
  // Only the first hyphen separates; "1.0.0-x-y" has the single identifier "x-y".
  if (std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
    for (std::string_view id : split(rest.substr(dash + 1), '.')) {
      // Leading zeros are refused here but allowed in build metadata, so "1.0.0-01" fails and
      // "1.0.0+01" parses.
      if (!is_identifier(id) || (is_digits(id) && id.size() > 1 && id[0] == '0')) {
        return error + ": bad pre-release identifier";
      }
      version.pre_release.emplace_back(id);
    }
    rest = rest.substr(0, dash);
  }
  std::vector<std::string_view> core = split(rest, '.');
  if (core.size() != 3) return error + ": expected MAJOR.MINOR.PATCH";
  if (!parse_number(core[0], version.major) || !parse_number(core[1], version.minor) ||
      !parse_number(core[2], version.patch)) {
    return error + ": version numbers must be decimal without leading zeros";
  }
  return version;
}

}  // namespace vellomira::config
