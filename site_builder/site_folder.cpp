/*
 * Brings a folder on disk in line with a list of files held in memory. write_site_folder writes
 * the files first and notes their paths in a set; prune then deletes what is neither in that set
 * nor kept, and after it the empty folders. mirror_folder loads a source tree and takes the same
 * route with nothing kept. An error stops the work at once and leaves earlier writes and removals
 * in place.
 */
#include "site_builder/site_folder.h"

#include <set>
#include <system_error>

#include "common/read_file.h"
#include "common/write_file.h"

namespace vellomira::site_builder {

namespace fs = std::filesystem;

namespace {
// "pagefind/" matches by prefix, so pagefind/a/b.js is kept; "x/y.js" has no final slash and must
// equal the whole path.
bool kept(const std::string& relative, const std::vector<std::string>& keep) {
  for (const auto& k : keep) {
    if (!k.empty() && k.back() == '/' ? relative.rfind(k, 0) == 0 : relative == k) return true;
  }
  return false;
}

bool is_page(const fs::path& path) { return path.extension() == ".html"; }

Result<size_t> prune(const fs::path& root, const std::set<std::string>& wanted, const std::vector<std::string>& keep,
                     size_t& pages_removed) {
  size_t removed = 0;
  // Stale paths are gathered first and removed after the walk, since the iterator makes no promise
  // about entries deleted under it.
  std::vector<fs::path> stale;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_directory()) continue;
    const std::string relative = fs::relative(entry.path(), root).generic_string();
    if (!wanted.contains(relative) && !kept(relative, keep)) stale.push_back(entry.path());
  }
  for (const auto& path : stale) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) return Error{"cannot remove " + path.string() + ": " + ec.message()};
    ++removed;
    if (is_page(path)) ++pages_removed;
  }
  // Folders left empty by the removal go too.
  std::vector<fs::path> folders;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  // The walk lists a folder before its contents, so going backwards reaches a/b before a, and a
  // can go once a/b has. Failures here are ignored: a folder that stays does no harm to the
  // result.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    std::error_code ec;
    if (fs::is_empty(*it, ec)) fs::remove(*it, ec);
  }
  return removed;
}
}  // namespace

Result<WriteReport> write_site_folder(const fs::path& root, const std::vector<RenderedFile>& files,
                                      const std::vector<std::string>& keep) {
  WriteReport report;
  std::set<std::string> wanted;
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return Error{"cannot create folder " + root.string() + ": " + ec.message()};
  for (const auto& file : files) {
    // Checked before writing, so a second file of the same path cannot overwrite the first.
    if (!wanted.insert(file.path).second) return Error{"two files for one site path: " + file.path};
    auto written = write_file_if_changed(root / file.path, file.bytes);
    if (!written) return written.error();
    ++(*written ? report.written : report.unchanged);
    if (*written && is_page(file.path)) ++report.pages_changed;
  }
  size_t pages_removed = 0;
  auto removed = prune(root, wanted, keep, pages_removed);
  if (!removed) return removed.error();
  report.removed = *removed;
  report.pages_changed += pages_removed;
  return report;
}

Result<WriteReport> mirror_folder(const fs::path& from, const fs::path& to) {
  if (!fs::is_directory(from)) return Error{"folder not found: " + from.string()};
  std::vector<RenderedFile> files;
  // The source is read completely before anything is written, so a read error leaves the target
  // untouched.
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    if (!entry.is_regular_file()) continue;
    auto bytes = read_file(entry.path());
    if (!bytes) return bytes.error();
    files.push_back({fs::relative(entry.path(), from).generic_string(), std::move(bytes).value()});
  }
  return write_site_folder(to, files, {});
}

}  // namespace vellomira::site_builder
