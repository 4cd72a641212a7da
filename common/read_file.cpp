/*
 * Copies a file's bytes unchanged into a string and turns a failed open or read into an Error.
 */
#include "common/read_file.h"

#include <fstream>
#include <sstream>

namespace vellomira {

Result<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"cannot read " + file.string()};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return Error{"cannot read " + file.string()};
  return std::move(bytes).str();
}

}  // namespace vellomira
