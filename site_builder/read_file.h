#pragma once
#include <filesystem>
#include <string>

#include "common/result.h"

namespace vellomira::site_builder {

// The whole file as bytes, or "cannot read <path>".
Result<std::string> read_file(const std::filesystem::path& file);

}  // namespace vellomira::site_builder
