#pragma once
// Writing the built site so that unchanged files keep their bytes and times: the asset
// table and the search index are rebuilt only for what really changed.
#include <filesystem>
#include <string>
#include <vector>

#include "site_builder/site_pages.h"
#include "common/result.h"

namespace vellomira::site_builder {

struct WriteReport {
  size_t written = 0;    // files created or changed
  size_t unchanged = 0;
  size_t removed = 0;    // stale files deleted
  size_t pages_changed = 0;  // .html files written or removed: the search index must follow
};

// Writes `files` under `root`, each only if its bytes differ; then deletes every other file
// under `root` except those matched by `keep` (site paths, or folders ending in "/").
Result<WriteReport> write_site_folder(const std::filesystem::path& root, const std::vector<RenderedFile>& files,
                                      const std::vector<std::string>& keep);

// Makes `to` hold exactly the files of `from`, writing only files whose bytes differ.
Result<WriteReport> mirror_folder(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace vellomira::site_builder
