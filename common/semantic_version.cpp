/*
 * Parses version text and orders the results. The parser walks one shared view, rest: each reader
 * removes what it accepted and leaves the next separator in front, and the first error ends the
 * parse. Ordering goes from major to patch and then to the pre-release; build metadata counts only
 * in compare_including_build, as the last tie-break.
 */
#include "common/semantic_version.h"

#include <charconv>

namespace vellomira {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
// An empty string does not count as numeric.
bool all_digits(std::string_view s) {
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return !s.empty();
}

Error parse_error(std::string text) { return Error{std::move(text)}; }

// Names the spot where reading stopped: "1.x" reports "unexpected character 'x' while parsing
// minor version number".
std::string describe(std::string_view rest) {
  if (rest.empty()) return "unexpected end of input";
  return std::string("unexpected character '") + rest.front() + "'";
}

// Reads one numeric core component, leaving the separator after it.
Result<std::uint64_t> read_number(std::string_view& rest, const char* what) {
  std::size_t n = 0;
  while (n < rest.size() && is_digit(rest[n])) ++n;
  if (n == 0) return parse_error(describe(rest) + " while parsing " + what);
  // A lone "0" passes, "01" does not.
  if (n > 1 && rest[0] == '0') return parse_error(std::string("invalid leading zero in ") + what);
  std::uint64_t value = 0;
  auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + n, value);
  (void)ptr;
  // The range holds at least one digit and nothing else, so overflow is the one way to fail;
  // 18446744073709551616 is the first value refused.
  if (ec != std::errc()) return parse_error(std::string("value of ") + what + " exceeds u64::MAX");
  rest.remove_prefix(n);
  return value;
}

// Takes dot-separated identifiers up to the first character that cannot continue the list:
// "rc.1+5" yields "rc" and "1" and leaves "+5" for the caller.
Result<std::vector<std::string>> read_identifiers(std::string_view& rest, bool pre_release) {
  const char* what = pre_release ? "pre-release identifier" : "build metadata";
  std::vector<std::string> out;
  while (true) {
    std::size_t n = 0;
    while (n < rest.size() && is_identifier_char(rest[n])) ++n;
    if (n == 0) {
      // Stopping here means nothing stood between two separators, as in "a..b", or after the last
      // one.
      if (rest.empty() || rest.front() == '.' || rest.front() == '+')
        return parse_error(std::string("empty identifier segment in ") + what);
      return parse_error(describe(rest) + " while parsing " + what);
    }
    std::string_view id = rest.substr(0, n);
    // Only purely numeric pre-release identifiers are held to this: "01" fails, while "0" and
    // "01a" pass.
    if (pre_release && id.size() > 1 && id[0] == '0' && all_digits(id))
      return parse_error(std::string("invalid leading zero in ") + what);
    out.emplace_back(id);
    rest.remove_prefix(n);
    if (rest.empty() || rest.front() != '.') return out;
    // Past the dot the loop must find another identifier, so a trailing dot is an error.
    rest.remove_prefix(1);
  }
}

// Build metadata may carry leading zeros ("007"); they compare by value, and the
// extra zeros sort later only to keep the order total.
std::strong_ordering compare_numeric(std::string_view a, std::string_view b) {
  // Keeps the last digit, so "000" becomes "0" and not an empty string.
  auto strip = [](std::string_view s) {
    while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
    return s;
  };
  std::string_view sa = strip(a), sb = strip(b);
  // Without leading zeros the longer number is the larger. Comparing text also handles numbers too
  // big for 64 bits.
  if (sa.size() != sb.size()) return sa.size() <=> sb.size();
  if (auto c = sa.compare(sb) <=> 0; c != 0) return c;
  // Equal values end here: "7" sorts before "007" because 1 is less than 3.
  return a.size() <=> b.size();
}

// Identifier lists compare one by one: numeric ones by value and before alphanumeric
// ones, alphanumeric ones by ASCII; a longer list wins when the shorter is its prefix.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const bool na = all_digits(a[i]), nb = all_digits(b[i]);
    std::strong_ordering c = std::strong_ordering::equal;
    if (na && nb) c = compare_numeric(a[i], b[i]);
    else if (na != nb) c = na ? std::strong_ordering::less : std::strong_ordering::greater;
    else c = a[i].compare(b[i]) <=> 0;
    if (c != 0) return c;
  }
  // All shared positions were equal, so "alpha" ranks below "alpha.1".
  return a.size() <=> b.size();
}

std::string join(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) {
    if (!out.empty()) out += '.';
    out += id;
  }
  return out;
}

}  // namespace

std::string SemanticVersion::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) {
    out += '-';
    out += join(pre_release);
  }
  if (!build.empty()) {
    out += '+';
    out += join(build);
  }
  return out;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release ranks above any of its pre-releases.
  if (a.pre_release.empty() || b.pre_release.empty()) return a.pre_release.empty() <=> b.pre_release.empty();
  return compare_identifiers(a.pre_release, b.pre_release);
}

// Follows the ordering, so 1.0.0+a equals 1.0.0+b although their build metadata differs.
bool operator==(const SemanticVersion& a, const SemanticVersion& b) { return (a <=> b) == 0; }

// Tells apart versions that == treats as equal, so a result of equal here also covers the build
// metadata.
std::strong_ordering compare_including_build(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto c = a <=> b; c != 0) return c;
  // No build metadata ranks below any build metadata.
  if (a.build.empty() || b.build.empty()) return b.build.empty() <=> a.build.empty();
  return compare_identifiers(a.build, b.build);
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  std::string_view rest = text;
  if (rest.empty()) return parse_error("empty string, expected a semver version");
  SemanticVersion v;
  const char* names[] = {"major version number", "minor version number", "patch version number"};
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto n = read_number(rest, names[i]);
    if (!n) return n.error();
    *parts[i] = *n;
    // The patch number takes no dot after it; what follows is left to the suffix checks.
    if (i < 2) {
      if (rest.empty() || rest.front() != '.')
        return parse_error(describe(rest) + " after " + names[i] + ", expected '.'");
      rest.remove_prefix(1);
    }
  }
  // This must come before the '+' check. A hyphen after the plus belongs to the build metadata, so
  // "1.0.0+a-b" has no pre-release.
  if (!rest.empty() && rest.front() == '-') {
    rest.remove_prefix(1);
    auto ids = read_identifiers(rest, true);
    if (!ids) return ids.error();
    v.pre_release = std::move(*ids);
  }
  if (!rest.empty() && rest.front() == '+') {
    rest.remove_prefix(1);
    auto ids = read_identifiers(rest, false);
    if (!ids) return ids.error();
    v.build = std::move(*ids);
  }
  if (!rest.empty()) return parse_error(describe(rest) + " after the version");
  return v;
}

}  // namespace vellomira
