/*
 * Finds the place of a data file, stamps times, takes a writer lock and renames a damaged file.
 * The functions share no state; the text utc_now makes has the layout keep_damaged_aside cuts for
 * its file name.
 */
#include "common/user_data_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <system_error>

namespace vellomira {

namespace fs = std::filesystem;

std::string utc_now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same clock reading as the seconds, so both parts describe one moment.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(millis));
  return text;
}

fs::path user_data_path(std::string_view app_identifier, std::string_view file_name) {
  fs::path base;
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // The XDG rule: an unset, empty or relative value means the default.
  if (data_home && *data_home == '/') {
    base = data_home;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : ".") / ".local" / "share";
  }
  return base / std::string(app_identifier) / std::string(file_name);
}

// The lock lives as long as the returned descriptor, so the caller must keep it open. LOCK_NB
// makes the call return at once rather than wait, and O_CLOEXEC keeps programs started later from
// inheriting the descriptor.
Result<int, LockProblem> lock_for_writing(const fs::path& lock_path) {
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return LockProblem::cannot_open;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return LockProblem::held_elsewhere;
  }
  return fd;
}

Result<fs::path> keep_damaged_aside(const fs::path& path, std::string_view utc_time) {
  // Drops the milliseconds and "Z": "2024-05-01T10:20:30.123Z" ends up as "2024-05-01T10-20-30".
  std::string stamp(utc_time.substr(0, 19));
  for (char& c : stamp) {
    if (c == ':') c = '-';  // other systems' file managers refuse ':' in names
  }
  std::error_code ec;
  fs::path aside;
  // The first try has no number; taken names lead to "-1", "-2" and so on.
  for (int n = 0;; ++n) {
    aside = path.string() + ".damaged-" + stamp + (n ? "-" + std::to_string(n) : "");
    if (!fs::exists(aside, ec)) break;
  }
  if (::rename(path.c_str(), aside.c_str()) != 0) return Error{"cannot move " + path.string()};
  return aside;
}

}  // namespace vellomira
