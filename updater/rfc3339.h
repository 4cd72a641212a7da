#pragma once
// RFC 3339 timestamps (date, time and UTC offset), as a manifest's `pub_date` carries.
// Written here because it is a few dozen lines and C++20's chrono parsing is not in
// Debian 12's libstdc++.

#include <cstdint>
#include <string>
#include <string_view>

#include "updater/error.h"

namespace vellomira::updater {

struct Timestamp {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::uint32_t nanosecond = 0;
  int offset_minutes = 0;  // local time minus UTC

  // Seconds since 1970-01-01T00:00:00Z.
  std::int64_t unix_seconds() const;
  bool operator==(const Timestamp&) const = default;
};

Expected<Timestamp> parse_rfc3339(std::string_view text);

// "2026-01-02T03:04:05Z", "2026-01-02T03:04:05.5+08:00"; fails with "Failed to format date".
Expected<std::string> format_rfc3339(const Timestamp& t);

}  // namespace vellomira::updater
