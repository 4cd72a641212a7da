/*
 * Makes a uniquely named folder for a test, deletes it with the object, and lists a folder's entry
 * names.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vellomira::test_support {

TempFolder::TempFolder(std::string_view prefix) {
  // mkdtemp replaces the X's in place, so afterwards pattern holds the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder " + pattern);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // With an error code, a failed removal does not throw out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::filesystem::path> names_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) found.push_back(entry.path().filename());
  // Directory iteration has no set order.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace vellomira::test_support
