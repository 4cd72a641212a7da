#pragma once
// What the learner's own files in the data folder share: where they live, one writer at a
// time, and a damaged file kept aside rather than overwritten.
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace vellomira {

// "YYYY-MM-DDTHH:MM:SS.mmmZ" for the present moment: the time stamps of the learner's files.
std::string utc_now();

// $XDG_DATA_HOME (or ~/.local/share) / <app identifier> / <file name>
std::filesystem::path user_data_path(std::string_view app_identifier, std::string_view file_name);

enum class LockProblem { cannot_open, held_elsewhere };

// Takes an exclusive advisory lock on `lock_path` (created if missing) for this process's
// lifetime; the open descriptor, or why not.
Result<int, LockProblem> lock_for_writing(const std::filesystem::path& lock_path);

// Renames a damaged `path` to "<path>.damaged-<UTC time>[-n]" and returns the new path.
Result<std::filesystem::path> keep_damaged_aside(const std::filesystem::path& path, std::string_view utc_time);

}  // namespace vellomira
