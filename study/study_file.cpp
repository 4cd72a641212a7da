/*
 * Keeps one study record in memory behind a mutex and mirrors it to a JSON file. Reads and updates
 * both start with the same lazy load, which takes the lock file before it looks at the record, so
 * the disk is not touched until the first call. A failed load leaves the object unloaded, and the
 * next call tries again.
 */
#include "study/study_file.h"

#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "common/durable_file.h"
#include "common/read_file.h"
#include "common/user_data_file.h"

namespace vellomira::study {

namespace fs = std::filesystem;

StudyFile::StudyFile(fs::path path) : path_(std::move(path)) {}

StudyFile::~StudyFile() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

fs::path StudyFile::default_path(std::string_view app_identifier) {
  return user_data_path(app_identifier, "study.json");
}

Result<void> StudyFile::load_locked() {
  if (loaded_) return {};
  std::error_code ec;
  fs::create_directories(path_.parent_path(), ec);
  if (ec) return Error{"无法创建学习记录的文件夹 " + path_.parent_path().string() + ": " + ec.message()};
  // A descriptor from an earlier attempt is kept, so a retry after a failed read does not take the
  // lock twice.
  if (lock_fd_ < 0) {
    const fs::path lock_path = path_.string() + ".lock";
    Result<int, LockProblem> fd = lock_for_writing(lock_path);
    if (!fd) {
      if (fd.error() == LockProblem::held_elsewhere) return Error{"学习记录正由另一个阅读器使用"};
      return Error{"无法打开学习记录: " + lock_path.string()};
    }
    lock_fd_ = fd.value();
  }
  // On a first start record_ stays the empty record it was built with; no file appears until an
  // update reports a change.
  if (!fs::exists(path_, ec)) {
    loaded_ = true;
    return {};
  }
  Result<std::string> text = read_file(path_);
  if (!text) return Error{"无法读取学习记录: " + text.error().message};
  Result<Json> record = parse_record(text.value());
  if (record) {
    record_ = std::move(record.value());
    loaded_ = true;
    return {};
  }
  // Never silently emptied: the damaged file is kept under a name of its own.
  Result<fs::path> aside = keep_damaged_aside(path_, utc_now());
  if (!aside) return Error{"学习记录文件已损坏，且无法移开: " + path_.string()};
  problem_ = "学习记录文件已损坏（" + record.error().message + "），原文件已保存为 " + aside->filename().string() +
             "；学习记录从空白开始。";
  std::fprintf(stderr, "[Study] %s\n", problem_->c_str());
  loaded_ = true;
  return {};
}

Result<StudyFile::Snapshot> StudyFile::read() {
  std::lock_guard lock(mutex_);
  if (Result<void> loaded = load_locked(); !loaded) return loaded.error();
  return Snapshot{record_, problem_};
}

Result<void> StudyFile::update(const std::function<Result<bool>(Json&)>& change) {
  std::lock_guard lock(mutex_);
  if (Result<void> loaded = load_locked(); !loaded) return loaded;
  // The callback may edit this copy and then fail or return false; record_ keeps its old content
  // either way, as it does when the write fails.
  Json changed = record_;
  Result<bool> outcome = change(changed);
  if (!outcome) return outcome.error();
  if (!outcome.value()) return {};
  if (Result<void> written = write_file_durably(path_, serialise_record(changed)); !written) {
    return Error{"无法保存学习记录: " + written.error().message};
  }
  record_ = std::move(changed);
  return {};
}

}  // namespace vellomira::study
