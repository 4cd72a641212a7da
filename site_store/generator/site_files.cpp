/*
 * Loads the site folder into memory as keyed files and adapts the shared file helpers, which
 * report failure in their result, to the exceptions the generator uses.
 */
#include "site_store/generator/site_files.h"

#include <algorithm>
#include <stdexcept>

#include "common/read_file.h"
#include "common/write_file.h"

namespace vellomira::site_store::generator {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  auto bytes = vellomira::read_file(path);
  if (!bytes) throw std::runtime_error(bytes.error().message);
  return std::move(bytes).value();
}

std::vector<SiteFile> read_site_files(const fs::path& site_dir) {
  if (!fs::is_directory(site_dir)) throw std::runtime_error("site folder not found: " + site_dir.string());
  std::vector<SiteFile> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(site_dir)) {
    if (!entry.is_regular_file()) continue;
    std::string key;
    // Joining segment by segment gives "/" on every platform: css/site.css becomes
    // "/css/site.css".
    for (const fs::path& segment : fs::relative(entry.path(), site_dir)) {
      key += '/';
      key += segment.string();
    }
    files.push_back({std::move(key), entry.path(), read_file(entry.path())});
  }
  // Directory iteration has no fixed order; sorting keeps the blob layout the same from run to
  // run.
  std::sort(files.begin(), files.end(), [](const SiteFile& a, const SiteFile& b) { return a.key < b.key; });
  return files;
}

void write_file_atomically(const fs::path& path, std::string_view content) {
  // The qualification matters: without it the name would find this function, which would then call
  // itself.
  if (auto written = vellomira::write_file_atomically(path, content); !written) {
    throw std::runtime_error(written.error().message);
  }
}

bool write_file_if_changed(const fs::path& path, std::string_view content) {
  auto written = vellomira::write_file_if_changed(path, content);
  if (!written) throw std::runtime_error(written.error().message);
  return *written;
}

}  // namespace vellomira::site_store::generator
