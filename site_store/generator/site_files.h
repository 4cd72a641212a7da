#pragma once
// The built site's files, keyed as the store looks them up.
#include <filesystem>
#include <string>
#include <vector>

namespace vellomira::site_store::generator {

struct SiteFile {
  std::string key;  // "/" + path relative to the site folder, "/"-joined
  std::filesystem::path path;
  std::string bytes;
};

// Every regular file under the folder, sorted by key. Throws on I/O errors.
std::vector<SiteFile> read_site_files(const std::filesystem::path& site_dir);

std::string read_file(const std::filesystem::path& path);

// Writes the file only when its content differs, so that unchanged outputs
// keep their time stamps and nothing downstream rebuilds. Returns whether it wrote.
bool write_file_if_changed(const std::filesystem::path& path, std::string_view content);

// Writes through a temporary file and a rename, so readers never see half a file.
void write_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace vellomira::site_store::generator
