#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.
#include <filesystem>
#include <string_view>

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

}  // namespace vellomira::test_support
