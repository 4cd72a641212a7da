#pragma once
// The perfect-hash index (key -> offset and length in the blob, and the file's ETag) as C++ source,
// made by gperf.
#include <filesystem>
#include <string>
#include <vector>

namespace vellomira::site_store::generator {

struct IndexEntry {
  std::string key;
  size_t offset;
  size_t length;
  std::string etag;  // strong validator of the file's bytes, quoted
};

// gperf's input for the entries.
std::string gperf_input(const std::vector<IndexEntry>& entries);

// Runs gperf on the input (in a scratch file beside `scratch`) and returns
// the generated source. Throws when gperf fails.
std::string run_gperf(const std::filesystem::path& gperf, const std::string& input,
                      const std::filesystem::path& scratch);

}  // namespace vellomira::site_store::generator
