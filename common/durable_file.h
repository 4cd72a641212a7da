#pragma once
// Writing user data so that a file the program has reported as saved survives a crash or
// a power cut: the bytes and the rename are both on disk before the call returns.
#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace vellomira {

// Writes a temporary file beside `path`, flushes it to disk, renames it over `path` and
// flushes the folder, so `path` holds either the old bytes or the new ones, never a mix.
Result<void> write_file_durably(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vellomira
