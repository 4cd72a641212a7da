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

// The shared file reader and writers (common/), throwing on failure like the rest of
// the generator. Unchanged outputs keep their time stamps, so nothing downstream rebuilds.
std::string read_file(const std::filesystem::path& path);
bool write_file_if_changed(const std::filesystem::path& path, std::string_view content);
void write_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace vellomira::site_store::generator
