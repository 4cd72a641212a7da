#pragma once
// The study record on disk: one JSON file in the user's data folder, read once, written
// durably before each change is confirmed. One process writes it at a time (an advisory lock
// beside it); within the process every call is serialised.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "study/study_record.h"

namespace vellomira::study {

class StudyFile {
 public:
  explicit StudyFile(std::filesystem::path path);
  ~StudyFile();
  StudyFile(const StudyFile&) = delete;
  StudyFile& operator=(const StudyFile&) = delete;

  // $XDG_DATA_HOME (or ~/.local/share) / <app identifier> / study.json
  static std::filesystem::path default_path(std::string_view app_identifier);

  struct Snapshot {
    Json record;
    std::optional<std::string> problem;  // what happened to a damaged file at start, if anything
  };
  Result<Snapshot> read();

  // Runs `change` on a copy of the record; when it succeeds and says the record changed, the
  // new file is on disk before the call returns, and only then does the record take it.
  Result<void> update(const std::function<Result<bool>(Json&)>& change);

 private:
  Result<void> load_locked();

  std::filesystem::path path_;
  std::mutex mutex_;
  bool loaded_ = false;
  Json record_ = empty_record();
  std::optional<std::string> problem_;
  int lock_fd_ = -1;
};

}  // namespace vellomira::study
