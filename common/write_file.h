#pragma once
// Writing files so that readers never see half a file, and unchanged files keep their
// bytes and times (build outputs: nothing downstream rebuilds for a file that did not change).
#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace vellomira {

// Writes a temporary file beside `path`, then renames it over `path`.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// Writes (atomically, creating missing folders) only when the file does not already hold
// exactly `bytes`. Returns whether it wrote.
Result<bool> write_file_if_changed(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vellomira
