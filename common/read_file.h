#pragma once
// Reading a whole file.
#include <filesystem>
#include <string>

#include "common/result.h"

namespace vellomira {

// The whole file as bytes, or "cannot read <path>".
Result<std::string> read_file(const std::filesystem::path& file);

}  // namespace vellomira
