#pragma once
#include <string>
#include <string_view>

namespace vellomira::site_builder {

// Timestamps are kept as "YYYY-MM-DD hh:mm:ss", the form listing pages show.
bool is_valid_timestamp(std::string_view stamp);
// "2025-10-23 21:07:09" -> "2025年10月23日 21:07:09", the form lesson and home pages show.
std::string chinese_date_form(std::string_view stamp);

}  // namespace vellomira::site_builder
