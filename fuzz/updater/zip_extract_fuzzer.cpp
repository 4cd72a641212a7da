// ZIP payload extraction: whatever the archive says, nothing is written outside the
// extraction folder, and nothing is sized by the archive's own claims (ASan's allocation
// limit turns a huge buffer into a crash).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "updater/installer.h"

namespace fs = std::filesystem;

namespace {

const fs::path& parent() {
  static const fs::path p = [] {
    std::string pattern = (fs::temp_directory_path() / "vellomira-zip-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = parent() / "inside";
  fs::create_directory(folder);
  (void)vellomira::updater::extract_zip(std::span(data, size), folder);
  // The only thing beside the folder is the folder.
  for (const auto& entry : fs::directory_iterator(parent()))
    if (entry.path() != folder) std::abort();
  fs::remove_all(folder);
  return 0;
}
