/*
 * Checks timestamps of one fixed shape and rewrites their date part, both by character position.
 */
#include "site_builder/timestamps.h"

#include <cctype>

namespace vellomira::site_builder {

bool is_valid_timestamp(std::string_view s) {
  static constexpr std::string_view shape = "dddd-dd-dd dd:dd:dd";
  if (s.size() != shape.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i]) return false;
  }
  // Runs only after the shape check, so std::stoi sees nothing but digits and cannot throw.
  auto number = [&](size_t at, size_t len) { return std::stoi(std::string(s.substr(at, len))); };
  const int month = number(5, 2), day = number(8, 2), hour = number(11, 2), minute = number(14, 2),
            second = number(17, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 59;
}

// Expects a stamp that passed is_valid_timestamp: substr throws on a much shorter one. Leading
// zeros stay, and the tail from position 10 brings its own space.
std::string chinese_date_form(std::string_view s) {
  std::string out;
  out.append(s.substr(0, 4)).append("年");
  out.append(s.substr(5, 2)).append("月");
  out.append(s.substr(8, 2)).append("日");
  out.append(s.substr(10));
  return out;
}

}  // namespace vellomira::site_builder
