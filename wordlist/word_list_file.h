#pragma once
// The word list on disk: one JSON file in the user's data folder, read once, written
// durably after every change. One process writes it at a time (an advisory lock beside it);
// within the process every call is serialised, so concurrent saves never lose one another.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "wordlist/word_list.h"

namespace vellomira::wordlist {

class WordListFile {
 public:
  explicit WordListFile(std::filesystem::path path);
  ~WordListFile();
  WordListFile(const WordListFile&) = delete;
  WordListFile& operator=(const WordListFile&) = delete;

  // $XDG_DATA_HOME (or ~/.local/share) / <app identifier> / wordlist.json
  static std::filesystem::path default_path(std::string_view app_identifier);

  const std::filesystem::path& path() const { return path_; }

  struct Snapshot {
    WordList entries;                    // newest first
    std::optional<std::string> problem;  // what happened to a damaged file at start, if anything
  };
  // The list as it stands (read from disk on first use).
  Result<Snapshot> read();

  // Runs `change` on the list; when it returns true the list is written, and the call
  // returns only once the new file is on disk. `change` runs under the list's lock.
  Result<void> update(const std::function<bool(WordList&)>& change);

 private:
  Result<void> load_locked();
  Result<void> acquire_writer_lock();

  std::filesystem::path path_;
  std::mutex mutex_;
  bool loaded_ = false;
  WordList list_;
  std::optional<std::string> problem_;
  int lock_fd_ = -1;
};

// The file's text for `list`, and the list in a file's text (or why it is not one).
std::string serialise_word_list(const WordList& list);
Result<WordList> parse_word_list(std::string_view text);

}  // namespace vellomira::wordlist
