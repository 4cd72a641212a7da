/*
 * Replaces files in one step by renaming a finished temporary over the target, and skips the write
 * when the target already holds the same bytes.
 */
#include "common/write_file.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>

namespace vellomira {

namespace fs = std::filesystem;

namespace {

// Compares sizes first, so a file of another length is never read. Any failure counts as
// different, which leads to a write.
bool holds_bytes(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != bytes.size() || ec) return false;
  std::ifstream in(path, std::ios::binary);
  std::string current(bytes.size(), '\0');
  in.read(current.data(), static_cast<std::streamsize>(current.size()));
  return in.gcount() == static_cast<std::streamsize>(bytes.size()) && current == bytes;
}

}  // namespace

Result<void> write_file_atomically(const fs::path& path, std::string_view bytes) {
  // The process id keeps two builds writing the same file from sharing a temporary.
  const fs::path temporary = path.string() + ".tmp" + std::to_string(::getpid());
  std::error_code ec;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late failure such as a full disk shows in the check below,
    // before the old file is replaced.
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      return Error{"cannot write " + path.string()};
    }
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    // Copied first because the remove below overwrites ec.
    const std::string reason = ec.message();
    fs::remove(temporary, ec);
    return Error{"cannot write " + path.string() + ": " + reason};
  }
  return {};
}

Result<bool> write_file_if_changed(const fs::path& path, std::string_view bytes) {
  if (holds_bytes(path, bytes)) return false;
  // A bare file name has no parent, and there is no folder to create.
  if (path.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return Error{"cannot create folder " + path.parent_path().string() + ": " + ec.message()};
  }
  if (auto written = write_file_atomically(path, bytes); !written) return written.error();
  return true;
}

}  // namespace vellomira
