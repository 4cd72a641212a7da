#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.
#include <filesystem>
#include <string_view>
#include <vector>

namespace vellomira::test_support {

class TempFolder {
 public:
  // Throws std::runtime_error when no folder can be made.
  explicit TempFolder(std::string_view prefix = "vellomira-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The names of the entries of `folder`, sorted: what a test expects a folder to hold.
std::vector<std::filesystem::path> names_in(const std::filesystem::path& folder);

}  // namespace vellomira::test_support
