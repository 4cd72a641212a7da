#pragma once
#include <cstdint>
#include <filesystem>
#include <span>

#include "updater/error.h"

namespace vellomira::updater {
// Writes `bytes` to `path`, creating or replacing the file; file-system failures as Io.
Status write_installer_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
}  // namespace vellomira::updater
